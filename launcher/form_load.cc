#include <exception>
#include <new>

#include "launcher/conversions.h"
#include "launcher/launcher.h"
#include "launcher/runtime_error.h"
#include "platform/last_error.h"
#include "platform/program.h"

namespace launcher {

Launcher::Launcher(LauncherServices services) : services_(std::move(services)) {}

Launcher::~Launcher() = default;

void Launcher::FormLoad() {
  try {
    s_.DatabaseOpened = kFalse;
    s_.Support = services_.create_support();
    std::string folder = services_.program_folder();
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    s_.ProgramFolder = folder;
    s_.VersionText = std::to_string(services_.version_major) + "." + std::to_string(services_.version_minor);
    // Asked only for the help or the version: the last run's log stays.
    if (AnswerHelpRequest()) {
      s_.Support.reset();
      platform::EndProcess(0);
    }
    OpenRunLog();
    WriteLog("App Path: [" + s_.ProgramFolder + "]", 1);
    ParseCommandLine();
    LocateDatabaseFiles();
    ReadDatabaseSettings();
    OpenGameDatabase();
    SettleTempFolder();
    BuildGamePaths();
    if (s_.Params.Id.empty()) FindGameIdByFilename();
    LoadGameRecord(s_.Params.Id);
    LaunchGame(TextToLong(s_.Params.Emu));
    QuitLauncher();
  } catch (const RuntimeError& e) {
    ReportError(e.description(), e.number(), e.last_error());
  } catch (const std::bad_alloc&) {
    ReportError(ErrorText(kErrOutOfMemory), kErrOutOfMemory, platform::LastError());
  } catch (const std::exception& e) {
    ReportError(e.what(), kErrInternal, platform::LastError());
  }
}

void Launcher::ReportError(const std::string& description, int32_t number, int32_t last_error) {
  // Whatever the error left behind, the stop must still close the database.
  s_.Recordset.reset();
  std::string line = "Error in Form_Load(): " + description + "  [" + std::to_string(number) + ", " +
                     std::to_string(last_error) + "]";
  if (!log_) {
    // Nothing to log to yet: the box is the only report.
    services_.dialog->Show({line, kProductTitle, platform::DialogIcon::kCritical, platform::DialogButtons::kOk,
                            platform::DialogAnswer::kOk});
    s_.Support.reset();
    platform::EndProcess(1);
  }
  try {
    Fail(line);
  } catch (const std::exception&) {
  }
  // Only reached when the stop itself failed.
  platform::EndProcess(1);
}

}  // namespace launcher
