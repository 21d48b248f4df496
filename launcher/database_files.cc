// Finding the database's folder files and reading its launch settings.
#include "launcher/conversions.h"
#include "launcher/launcher.h"

namespace launcher {

namespace {

// Any value other than the two named ones reads as "Ask", matching the fallback in
// ReadDatabaseSettings.
const char* ReZipModeLabel(int32_t mode) {
  switch (mode) {
    case kReZipIgnore: return "Ignore";
    case kReZipZip: return "Zip";
  }
  return "Ask";
}

}  // namespace

void Launcher::LocateDatabaseFiles() {
  const std::string& db = s_.Params.Db;
  const std::string file = s_.ProgramFolder + db + "\\" + db + ".mdb";
  if (s_.Support->FileExists(file, 0, kProductTitle) != kTrue) {
    Fail("Database: [" + file + "] not found");
  }
  s_.DatabaseName = db;
  s_.DatabaseFile = file;
  s_.PathsFile = s_.ProgramFolder + db + "\\Paths.ini";
  s_.SettingsFile = s_.ProgramFolder + db + "\\Settings.ini";
  // Lies in the program folder itself, while the two ini files above belong to the single
  // database.
  s_.ProductIniFile = s_.ProgramFolder + "Vantorra.ini";
  WriteLog("Database name: [" + s_.DatabaseName + "]", 1);
  WriteLog("Database file: [" + s_.DatabaseFile + "]", 1);
  WriteLog("Paths file: [" + s_.PathsFile + "]", 1);
  WriteLog("Settings file: [" + s_.SettingsFile + "]", 1);
}

void Launcher::ReadDatabaseSettings() {
  auto read = [&](const char* key, const char* default_value) {
    return s_.Support->ReadIniValue("General", key, default_value, s_.SettingsFile);
  };
  // Exactly "1" is true; "01", "true" or an empty value counts as false.
  auto truth = [&](const char* key, const char* default_value) { return ToTruth(read(key, default_value) == "1"); };
  s_.ReZipGames = truth("ReZipGames", "0");
  s_.ReZipAsk = truth("ReZipAsk", "1");
  s_.ReZipNotify = truth("ReZipNotify", "1");
  s_.ReZipLegacy = truth("ReZipLegacy", "0");
  // Text without a leading number becomes 0 and so means ignore, and "1.5" rounds to 2 and means
  // ask. A number beyond 32 bits raises an overflow.
  const int32_t additional = RoundToLong(LeadingNumber(read("ReZipAdditional", "2")));
  s_.ReZipAdditional = additional == 0 ? kReZipIgnore : additional == 1 ? kReZipZip : kReZipAsk;
  s_.RequestGameDeviceInsert = truth("RequestGameDeviceInsert", "1");

  WriteLog("ReZipGames: [" + TruthText(s_.ReZipGames) + "]", 1);
  WriteLog("ReZipAsk: [" + TruthText(s_.ReZipAsk) + "]", 1);
  WriteLog("ReZipNotify: [" + TruthText(s_.ReZipNotify) + "]", 1);
  WriteLog("ReZipLegacy: [" + TruthText(s_.ReZipLegacy) + "]", 1);
  WriteLog(std::string("ReZipAdditional: [") + ReZipModeLabel(s_.ReZipAdditional) + "]", 1);
  WriteLog("RequestGameDeviceInsert: [" + TruthText(s_.RequestGameDeviceInsert) + "]", 1);
}

}  // namespace launcher
