// The launcher: one run from the command line to the orderly stop. Every
// routine of the hidden main form is a method here; the stages live in files
// of their own (run_log.cc, command_line.cc, database_files.cc, ...).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "launcher/components/jet/database_engine.h"
#include "launcher/components/launch_engine/launch_engine.h"
#include "launcher/components/support_component.h"
#include "launcher/launcher_state.h"
#include "platform/desktop_notice.h"
#include "platform/dialog.h"
#include "platform/files.h"

namespace launcher {

// What the launcher needs from outside; tests put fakes in.
struct LauncherServices {
  std::function<std::unique_ptr<SupportComponent>()> create_support;
  // Created the first time the database is opened, kept for the process.
  std::function<std::unique_ptr<DatabaseEngine>()> create_database_engine;
  std::function<std::unique_ptr<LaunchEngine>(const LauncherState&)> create_launch_engine;
  platform::Dialog* dialog = nullptr;
  // The launcher's folder as the system reports it (Windows form).
  std::function<std::string()> program_folder;
  int version_major = 1;
  int version_minor = 0;
  // The command line after the program's own name.
  std::string argument_text;
  // Told the line that ended a run in failure, and the run log's host path.
  std::function<void(const std::string& line, const std::string& log_host_path)> report_failure;
  // Where the run was started, and how a failure reaches a person at a
  // desktop with no terminal: called with the same line and log path as
  // report_failure when FailureNoticeWanted says so.
  platform::DesktopSession session;
  std::function<void(const std::string& line, const std::string& log_host_path)> notify_failure;
  // Told what a person at a terminal can act on beyond the log's fixed
  // lines: where a path lies on this system, why a game folder is unusable.
  std::function<void(const std::string& note)> report_note;
  // The program file's own name, as the usage text shows it.
  std::string program_name = "Quorvel.exe";
  // Standard output: the help and the version, when asked for.
  std::function<void(const std::string& text)> print;
};

class Launcher {
 public:
  explicit Launcher(LauncherServices services);
  ~Launcher();

  // The whole run; ends the process through platform::EndProcess.
  [[noreturn]] void FormLoad();

  const LauncherState& state() const { return s_; }
  LauncherState& mutable_state() { return s_; }
  void set_dialog(platform::Dialog* dialog) { services_.dialog = dialog; }

  // Stages and routines, in the order the run calls them.
  void OpenRunLog();
  void WriteLog(const std::string& text, int32_t flag);
  // WriteLog with the failure flag: the line, then the run ends.
  [[noreturn]] void Fail(const std::string& text);
  [[noreturn]] void QuitLauncher();
  // Answers --help, -h and --version; true when the text asked for one.
  bool AnswerHelpRequest();
  void ParseCommandLine();
  void ShowUsage();
  void LocateDatabaseFiles();
  void ReadDatabaseSettings();
  void OpenGameDatabase();
  void SettleTempFolder();
  void BuildGamePaths();
  void FindGameIdByFilename();
  void LoadGameRecord(const std::string& game_id);
  void LaunchGame(int32_t emulator_index);

  void ResolvePath(const std::string& configured, PathInfo& info);
  int32_t GetDriveClass(const std::string& root);
  std::string DefaultTempPath() const;
  Truth CreateDefaultTempPath();
  std::string LocateGameFile(int32_t& index, const std::string& file_name);

 private:
  // For a person at a terminal (see LauncherServices::report_note).
  void Note(const std::string& text);
  // The failure as a desktop notice, where one is wanted.
  void NotifyFailure(const std::string& line, const std::string& log_host_path);
  // The notes of a failure line: where each path in brackets lies here.
  void NoteHostPaths(const std::string& line);
  // Why ResolvePath found a configured folder unusable, for a person.
  std::string WhyUnusable(const PathInfo& info);

  // Writes the trap's line for an error raised under Form_Load.
  [[noreturn]] void ReportError(const std::string& description, int32_t number, int32_t last_error);

  LauncherServices services_;
  LauncherState s_;
  std::unique_ptr<platform::TextFileWriter> log_;
  std::unique_ptr<DatabaseEngine> engine_;
  int exit_code_ = 0;
};

// `text` made to match itself literally inside a LIKE pattern.
std::string EscapeLikeText(const std::string& text);

// The usage text shown for an empty command line, naming the program as
// `program_name` ("Quorvel.exe" gives the original text).
std::string UsageText(const std::string& program_name);

// The product's display name, as it stands in titles and the log banner.
inline const char kProductTitle[] = "Vantorra Launcher";

}  // namespace launcher
