// The launcher's command line: database, game ID or file name, emulator index
// and wait flag, each recognised by its own pattern anywhere in the text.
#include <initializer_list>
#include <optional>
#include <string_view>

#include "launcher/components/regexp.h"
#include "launcher/launcher.h"

namespace launcher {

namespace {

const char kDbPattern[] = R"re((db|database)=("([^"]+)"|([^" ]+)))re";
const char kIdPattern[] = R"re((id|game|gameid)=("([0-9]+)"|([0-9]+)))re";
const char kFnPattern[] = R"re((fn|filename)=("([^"]+)"|([^" ]+)))re";
const char kEmuPattern[] = R"re((emu|emulator)=("([0-9]+)"|([0-9]+)))re";
const char kWaitPattern[] = R"re((wait)=("([01])"|([01])))re";

// The text with its ASCII letters in lower case: what the patterns' names
// match ignoring case (no other Latin-1 letter folds to one of theirs).
std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Group 2 of the first match, if the pattern matches. A match holds one of
// `names` followed by "="; without one in `lower` (the text in lower case)
// the pattern is not even compiled, which is most of a start-up's own work.
std::optional<std::string> Search(RegExp& re, const char* pattern, std::initializer_list<std::string_view> names,
                                  const std::string& text, const std::string& lower) {
  bool may_match = false;
  for (std::string_view name : names) {
    for (size_t at = lower.find(name); at != std::string::npos && !may_match; at = lower.find(name, at + 1)) {
      may_match = at + name.size() < lower.size() && lower[at + name.size()] == '=';
    }
  }
  if (!may_match) return std::nullopt;
  re.SetPattern(pattern);
  std::vector<RegExpMatch> matches = re.Execute(text);
  if (matches.empty()) return std::nullopt;
  return matches.front().SubMatches.at(1);
}

std::string Unquote(const std::string& value) {
  if (!value.empty() && value.front() == '"' && value.back() == '"') {
    return value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  }
  return value;
}

}  // namespace

void Launcher::ParseCommandLine() {
  s_.Params.Id.clear();
  s_.Params.Fn.clear();
  const std::string& text = services_.argument_text;
  if (text.empty()) {
    ShowUsage();
    Fail("Empty command line - usage shown in MsgBox");
  }
  WriteLog("Command line: [" + text + "]", 1);

  RegExp re;
  re.SetIgnoreCase(true);
  re.SetGlobal(false);
  const std::string lower = AsciiLower(text);

  std::optional<std::string> db = Search(re, kDbPattern, {"db", "database"}, text, lower);
  if (!db) Fail("Missing or invalid database in command line.");
  s_.Params.Db = Unquote(*db);
  WriteLog("db param: [" + s_.Params.Db + "]", 1);

  std::optional<std::string> id = Search(re, kIdPattern, {"id", "game", "gameid"}, text, lower);
  if (id) {
    s_.Params.Id = Unquote(*id);
    WriteLog("id param: [" + s_.Params.Id + "]", 1);
  }
  std::optional<std::string> fn = Search(re, kFnPattern, {"fn", "filename"}, text, lower);
  if (fn) {
    s_.Params.Fn = Unquote(*fn);
    WriteLog("filename param: [" + s_.Params.Fn + "]", 1);
  }
  if (!id && !fn) Fail("Missing or invalid id/filename param in command line.");
  if (id && fn) Fail("Please specify only one of id/filename params in command line.");

  if (std::optional<std::string> emu = Search(re, kEmuPattern, {"emu", "emulator"}, text, lower)) {
    s_.Params.Emu = Unquote(*emu);
    WriteLog("emu param: [" + s_.Params.Emu + "]", 1);
  } else {
    s_.Params.Emu = "-1";
    WriteLog("emu param missing: using -1 (default)", 1);
  }

  if (std::optional<std::string> wait = Search(re, kWaitPattern, {"wait"}, text, lower)) {
    std::string value = *wait;
    if (value == "\"0\"" || value == "\"1\"") value = value.substr(1, 1);
    s_.Params.Wait = ToTruth(value == "1");
    WriteLog("wait param: [" + value + "]", 1);
  } else {
    s_.Params.Wait = kFalse;
    WriteLog("wait param missing: using 0 (default)", 1);
  }
}

}  // namespace launcher
