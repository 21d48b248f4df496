/*
 * Splits and joins command lines, keeping no state between calls. Splitting reads the program's
 * name by a rule of its own, then hands the position after it to one argument loop; the variants
 * without a program start that loop at 0. Joining quotes the program and passes each argument to
 * one quoting helper, with a set of special characters that differs between plain and batch lines.
 */
#include "platform/command_line.h"

#include <string_view>

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the program's name ends: its closing quote or the first blank.
size_t ProgramEnd(const std::string& line, size_t start, std::string* program) {
  const size_t n = line.size();
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    if (close == std::string::npos) close = n;
    *program = line.substr(start + 1, close - start - 1);
    // Text right after the closing quote is not part of the name: "p"x gives the program p and
    // leaves x as the first argument.
    return close < n ? close + 1 : n;
  }
  size_t end = start;
  while (end < n && !IsBlank(line[end])) ++end;
  *program = line.substr(start, end - start);
  return end;
}

size_t SkipBlanks(const std::string& line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

void AppendArguments(const std::string& line, size_t i, std::vector<std::string>* args,
                     std::vector<QuoteSlip>* slips = nullptr) {
  const size_t n = line.size();
  while (true) {
    i = SkipBlanks(line, i);
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    size_t quote_from = 0;  // where in `arg` the open quote's text starts
    bool glued = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t count = 0;
        while (i < n && line[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < n && line[i] == '"') {
          // Three backslashes and a quote give one backslash here and then a literal quote. After
          // an even count the quote is left unread, so the next pass opens or closes with it.
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        if (quoted) {
          const std::string_view inside = std::string_view(arg).substr(quote_from);
          const bool blank_edge = !inside.empty() && (IsBlank(inside.front()) || IsBlank(inside.back()));
          // A nonzero quote_from means the argument already had text before the opening quote; the
          // other test looks for text right after the closing one.
          const bool joined = quote_from > 0 || (i + 1 < n && !IsBlank(line[i + 1]));
          glued = glued || (blank_edge && joined);
        }
        quote_from = arg.size();
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(line[i++]);
    }
    if (slips && (glued || quoted)) {
      // Recorded before the argument is added, so args->size() is its index. An unclosed quote
      // takes precedence over a glued one.
      slips->push_back({quoted ? QuoteSlip::Kind::kUnclosed : QuoteSlip::Kind::kGlued, args->size()});
    }
    // An empty argument is kept: "" enters the loop through its quote and adds no characters.
    args->push_back(arg);
  }
}

// Quoted when it is empty or holds one of `specials`.
void AppendQuoted(const std::string& arg, const char* specials, std::string* line) {
  if (!arg.empty() && arg.find_first_of(specials) == std::string::npos) {
    *line += arg;
    return;
  }
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are doubled only where a quote follows them.
    line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line->push_back(c);
  }
  // The closing quote comes next, so trailing backslashes are doubled; otherwise the last one
  // would make that quote literal and the argument would run on.
  line->append(2 * backslashes, '\\');
  line->push_back('"');
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  const size_t start = SkipBlanks(line, 0);
  if (start == line.size()) return args;
  std::string program;
  const size_t end = ProgramEnd(line, start, &program);
  args.push_back(program);
  AppendArguments(line, end, &args);
  return args;
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  AppendArguments(text, 0, &args);
  return args;
}

std::vector<std::string> SplitArguments(const std::string& text, std::vector<QuoteSlip>* slips) {
  std::vector<std::string> args;
  AppendArguments(text, 0, &args, slips);
  return args;
}

std::string CommandLineTail(const std::string& line) {
  const size_t start = SkipBlanks(line, 0);
  if (start == line.size()) return "";
  std::string program;
  // The position may equal the line's length, for which substr gives an empty string.
  return line.substr(SkipBlanks(line, ProgramEnd(line, start, &program)));
}

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) {
    line.push_back(' ');
    AppendQuoted(arg, " \t\n\v\"", &line);
  }
  return line;
}

std::optional<std::string> JoinBatchCommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) {
    // One such argument refuses the whole line. It also means no quote reaches AppendQuoted from
    // here, so the set below can omit it.
    if (arg.find_first_of("%\"\r\n") != std::string::npos) return std::nullopt;
    line.push_back(' ');
    // Inside quotes the interpreter takes these as they are.
    AppendQuoted(arg, " \t\v&|<>^(),;=!", &line);
  }
  return line;
}

}  // namespace platform
