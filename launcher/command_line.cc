// The launcher's command line: database, game ID or file name, emulator index
// and wait flag, each recognised by its own pattern anywhere in the text.
#include <optional>

#include "launcher/components/regexp.h"
#include "launcher/launcher.h"

namespace launcher {

namespace {

const char kDbPattern[] = R"re((db|database)=("([^"]+)"|([^" ]+)))re";
const char kIdPattern[] = R"re((id|game|gameid)=("([0-9]+)"|([0-9]+)))re";
const char kFnPattern[] = R"re((fn|filename)=("([^"]+)"|([^" ]+)))re";
const char kEmuPattern[] = R"re((emu|emulator)=("([0-9]+)"|([0-9]+)))re";
const char kWaitPattern[] = R"re((wait)=("([01])"|([01])))re";

// Group 2 of the first match, if the pattern matches.
std::optional<std::string> Search(RegExp& re, const char* pattern, const std::string& text) {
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

  std::optional<std::string> db = Search(re, kDbPattern, text);
  if (!db) Fail("Missing or invalid database in command line.");
  s_.Params.Db = Unquote(*db);
  WriteLog("db param: [" + s_.Params.Db + "]", 1);

  std::optional<std::string> id = Search(re, kIdPattern, text);
  if (id) {
    s_.Params.Id = Unquote(*id);
    WriteLog("id param: [" + s_.Params.Id + "]", 1);
  }
  std::optional<std::string> fn = Search(re, kFnPattern, text);
  if (fn) {
    s_.Params.Fn = Unquote(*fn);
    WriteLog("filename param: [" + s_.Params.Fn + "]", 1);
  }
  if (!id && !fn) Fail("Missing or invalid id/filename param in command line.");
  if (id && fn) Fail("Please specify only one of id/filename params in command line.");

  if (std::optional<std::string> emu = Search(re, kEmuPattern, text)) {
    s_.Params.Emu = Unquote(*emu);
    WriteLog("emu param: [" + s_.Params.Emu + "]", 1);
  } else {
    s_.Params.Emu = "-1";
    WriteLog("emu param missing: using -1 (default)", 1);
  }

  if (std::optional<std::string> wait = Search(re, kWaitPattern, text)) {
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
