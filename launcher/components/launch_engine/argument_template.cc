/*
 * Turns text with %NAME% placeholders into finished text or a list of arguments, using a table of
 * values filled beforehand. Built-in values and game keys share one map, which Lookup reads.
 * ExpandTemplate hands each split word to ExpandPlaceholders, which asks Lookup for each name it
 * meets. The first failure ends the run, and its message comes back through *error.
 */
#include "launcher/components/launch_engine/argument_template.h"

#include "platform/command_line.h"
#include "platform/trim.h"

namespace launcher {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string Trim(const std::string& s) { return std::string(platform::Trim(s)); }

}  // namespace

void Placeholders::Set(const std::string& name, std::string value) {
  entries_[Upper(name)] = Entry{std::move(value), ""};
}

void Placeholders::SetUnavailable(const std::string& name, std::string reason) {
  // Overwrites like Set, so a game key of the same name cannot stand in for the missing value. An
  // empty reason would make Lookup treat the entry as an empty value.
  entries_[Upper(name)] = Entry{"", std::move(reason)};
}

void Placeholders::AddGameKeys(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // CR LF leaves an empty line between its two characters, which the search for "=" then skips.
    pos = end + 1;
    // Only the first "=" splits, so "opts=a=b" gives the key "opts" and the value "a=b".
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // try_emplace leaves an existing entry alone, so built-ins set earlier win, as does the first
    // of repeated keys.
    entries_.try_emplace(Upper(key), Entry{Trim(line.substr(eq + 1)), ""});
  }
}

bool Placeholders::Lookup(const std::string& name, std::string* value, std::string* error) const {
  auto found = entries_.find(Upper(name));
  if (found == entries_.end()) {
    *error = "the placeholder %" + name + "% is unknown";
    return false;
  }
  if (!found->second.unavailable.empty()) {
    *error = "the placeholder %" + name + "% has no value: " + found->second.unavailable;
    return false;
  }
  *value = found->second.value;
  return true;
}

bool ExpandPlaceholders(const std::string& text, const char* what, const Placeholders& values, std::string* out,
                        std::string* error) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      out->push_back(text[i++]);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out->push_back('%');
      i += 2;
      continue;
    }
    size_t close = text.find('%', i + 1);
    if (close == std::string::npos) {
      *error =
          std::string(what) + " \"" + text + "\" has a \"%\" without its closing one (write %% for a percent sign)";
      return false;
    }
    std::string value;
    // The value is appended without being scanned again, so a "%" inside it stays plain text. On
    // failure *out keeps what was built so far.
    if (!values.Lookup(text.substr(i + 1, close - i - 1), &value, error)) return false;
    *out += value;
    i = close + 1;
  }
  return true;
}

namespace {

std::string SlipWarning(const platform::QuoteSlip& slip, const std::string& word) {
  if (slip.kind == platform::QuoteSlip::Kind::kUnclosed) {
    return "a quote in the argument [" + word +
           "] is never closed, so all that follows it is this one argument "
           "(a \\ right before a quote makes it a quote of the text: end a quoted folder with \\\\ or no \\)";
  }
  return "quotes join [" + word +
         "] into one argument although blanks in it look like they separate arguments "
         "(the ini file drops one pair of quotes around a whole value: wrap such a value in one more pair)";
}

}  // namespace

bool ExpandTemplate(const std::string& text, const Placeholders& values, std::vector<std::string>* args,
                    std::string* error, std::vector<std::string>* warnings) {
  args->clear();
  std::vector<platform::QuoteSlip> slips;
  const std::vector<std::string> words = platform::SplitArguments(text, &slips);
  // The warnings quote words with their placeholders still unexpanded, and are added even if
  // expansion fails afterwards.
  if (warnings) {
    for (const platform::QuoteSlip& slip : slips) warnings->push_back(SlipWarning(slip, words[slip.argument]));
  }
  for (const std::string& word : words) {
    std::string out;
    if (!ExpandPlaceholders(word, "the argument", values, &out, error)) return false;
    // With OPT empty, the template -f "" %OPT% gives "-f" and an empty argument; the third word is
    // dropped.
    if (out.empty() && !word.empty()) continue;
    args->push_back(std::move(out));
  }
  return true;
}

}  // namespace launcher
