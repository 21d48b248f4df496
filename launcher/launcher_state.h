// The launcher's state for one run, and the records it is made of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_write_back.h"
#include "launcher/components/jet/database_engine.h"
#include "launcher/components/support_component.h"
#include "platform/truth.h"

namespace launcher {

using platform::kFalse;
using platform::kTrue;
using platform::ToTruth;
using platform::Truth;
using platform::TruthText;

// The kind of drive a configured folder lies on.
enum DriveClass : int32_t { kRemovable = 0, kFixed = 1, kCdRom = 2, kInvalid = 3 };

// A configured folder resolved to a usable path.
struct PathInfo {
  std::string Path;      // ends in "\" (unless the configured path was too short)
  std::string FullPath;  // as logged, no "\" added
  int32_t DriveClass = 0;
};

struct CommandLineParams {
  std::string Db;
  std::string Id;
  std::string Fn;
  std::string Emu;
  Truth Wait = kFalse;
};

// The game's row as the launcher keeps it.
struct GameRecord {
  int32_t GA_Id = 0;
  int32_t PlayersFrom = 0;
  int32_t PlayersTo = 0;
  Truth LaunchFlag = kFalse;
  Truth V_TrueDriveEmu = kFalse;
  int32_t V_PalNTSC = 0;
  std::string Comment;
  std::string V_Comment;
  std::string FileName;
  std::string FileToRun;
  int32_t FilenameIndex = 0;
  int32_t Control = 0;
  std::string Zandrel;
};

using DatabaseRef = std::unique_ptr<Database>;
using RecordsetRef = std::unique_ptr<Recordset>;
using SupportRef = std::unique_ptr<SupportComponent>;

struct LauncherState {
  int16_t LogFileNumber = 0;
  Truth DatabaseOpened = kFalse;
  CommandLineParams Params;
  std::string VersionText;
  float DatabaseVersion = 0;
  int32_t ConfigMajorVersion = 0;
  int32_t ConfigMinorVersion = 0;
  int32_t ConfigOfficialUpdate = 0;
  DatabaseRef Database;
  RecordsetRef Recordset;
  std::string ProgramFolder;
  std::string DatabaseName;
  std::string DatabaseFile;
  std::string PathsFile;
  std::string SettingsFile;
  std::string ProductIniFile;
  SupportRef Support;
  Truth ReZipGames = kFalse;
  Truth ReZipAsk = kFalse;
  int32_t ReZipAdditional = 0;
  Truth ReZipNotify = kFalse;
  Truth ReZipLegacy = kFalse;
  Truth RequestGameDeviceInsert = kFalse;
  std::vector<PathInfo> GamePaths;
  PathInfo TempFolder;
  int32_t GamePathCount = 0;
  Truth ValidGamePathFound = kFalse;
  GameRecord Game;
};

}  // namespace launcher
