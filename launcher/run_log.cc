// The run log "Quorvel.log" beside the program, and the orderly stop.
#include <exception>
#include <optional>

#include "launcher/failure_notice.h"
#include "launcher/launcher.h"
#include "launcher/runtime_error.h"
#include "platform/host_path.h"
#include "platform/last_error.h"
#include "platform/program.h"

namespace launcher {

namespace {

ErrorNumber CreateErrorNumber(platform::TextFileWriter::Failure failure) {
  switch (failure) {
    case platform::TextFileWriter::Failure::kAccessDenied: return kErrPermissionDenied;
    case platform::TextFileWriter::Failure::kPathNotFound: return kErrPathNotFound;
    case platform::TextFileWriter::Failure::kOther: break;
  }
  return kErrPathFileAccess;
}

}  // namespace

// Needs ProgramFolder with its closing backslash, VersionText and Support to be set. Success
// returns from inside the try; everything after the handlers is the failure path, which reports in
// a dialog because there is no log to write to, and ends the process.
void Launcher::OpenRunLog() {
  std::string description;
  int32_t number = 0;
  int32_t last_error = 0;
  const std::string path = s_.ProgramFolder + "Quorvel.log";
  std::string why;
  try {
    if (s_.Support->FileExists(path, 0, kProductTitle) == kTrue) s_.Support->DeleteFile(path);
    s_.LogFileNumber = 1;
    // Created anew, never opened through a link left in its place.
    platform::TextFileWriter::Failure failure{};
    log_ = platform::TextFileWriter::CreateNew(path, &failure, &why);
    if (!log_) throw RuntimeError(CreateErrorNumber(failure));
    if (!log_->WriteLine(std::string("***** ") + kProductTitle + " v" + s_.VersionText + " *****") ||
        !log_->WriteLine("Started: " + platform::LocalTimeText())) {
      throw RuntimeError(kErrPermissionDenied);
    }
    return;
  } catch (const RuntimeError& e) {
    description = e.description();
    number = e.number();
    last_error = e.last_error();
  } catch (const std::exception& e) {
    // Other exceptions carry no number of their own, so they get kErrInternal and the system's
    // last error.
    description = e.what();
    number = kErrInternal;
    last_error = platform::LastError();
  }
  log_.reset();
  // The fixed text names neither the file nor the cause: both follow it.
  std::string text = "Could not create Log File. " + description + "  [" + std::to_string(number) + ", " +
                     std::to_string(last_error) + "]";
  text += "\r\n\r\n" + platform::PathWithHost(path) + (why.empty() ? "" : ": " + why);
  services_.dialog->Show({text, kProductTitle, platform::DialogIcon::kCritical, platform::DialogButtons::kOk,
                          platform::DialogAnswer::kOk});
  // Released by hand, since ending the process runs no destructors for it.
  s_.Support.reset();
  platform::EndProcess(1);
}

// Flag 0 marks a failure and ends the run; with other values the call returns. Without an open log
// the line is dropped, but a failure is still reported.
void Launcher::WriteLog(const std::string& text, int32_t flag) {
  if (log_ && !log_->WriteLine("--> " + text)) {
    throw RuntimeError(kErrPermissionDenied);
  }
  if (flag == 0) {
    exit_code_ = 1;
    std::optional<std::string> host = platform::ToHostPath(s_.ProgramFolder + "Quorvel.log");
    const std::string log_path = host ? *host : s_.ProgramFolder + "Quorvel.log";
    if (services_.report_failure) services_.report_failure(text, log_path);
    // Has to run before QuitLauncher, which releases the Support that NotifyFailure reads the
    // setting with.
    NotifyFailure(text, log_path);
    NoteHostPaths(text);
    QuitLauncher();
  }
}

void Launcher::NotifyFailure(const std::string& line, const std::string& log_host_path) {
  if (!services_.notify_failure) return;
  std::string setting;
  // A setting that cannot be read leaves notices as they are by default.
  try {
    const std::string ini = s_.ProgramFolder + "Vantorra.ini";
    if (s_.Support) setting = s_.Support->ReadIniValue(kNoticeSection, kNoticeKey, "", ini);
  } catch (const std::exception&) {
  }
  if (FailureNoticeWanted(services_.session, setting)) services_.notify_failure(line, log_host_path);
}

void Launcher::Note(const std::string& text) {
  if (services_.report_note) services_.report_note(text);
}

// For "... [Q:\Temp]" the value is Q:\Temp, which passes the drive test and is noted if
// OtherHostPath finds a host path. "[C:]" is too short and is passed over.
void Launcher::NoteHostPaths(const std::string& line) {
  if (!services_.report_note) return;
  for (size_t open = line.find('['); open != std::string::npos; open = line.find('[', open + 1)) {
    const size_t close = line.find(']', open);
    if (close == std::string::npos) break;
    const std::string value = line.substr(open + 1, close - open - 1);
    const bool windows_path = value.size() >= 3 && value[1] == ':' && value[2] == '\\';
    if (!windows_path) continue;
    if (std::optional<std::string> host = platform::OtherHostPath(value)) Note(value + " is " + *host);
  }
}

// WriteLog returns for other flags and so is not marked noreturn; the second call keeps the
// promise Fail makes.
void Launcher::Fail(const std::string& text) {
  WriteLog(text, 0);
  QuitLauncher();  // not reached: the failure flag ends the run
}

// Each run that has its log open ends here, with exit code 0 unless WriteLog has set 1. Whatever
// must be closed or released has to be handled before EndProcess, which does not return.
void Launcher::QuitLauncher() {
  // A failing close must not keep the run from ending.
  try {
    if (s_.DatabaseOpened == kTrue && s_.Database) s_.Database->Close();
  } catch (const std::exception&) {
  }
  // The recordset goes before the database, so it is not left without it.
  s_.Recordset.reset();
  s_.Database.reset();
  s_.Support.reset();
  if (log_) {
    // The result is ignored on purpose: a log that cannot take its last line must not stop the run
    // from ending.
    log_->WriteLine("Bye!");
    log_->Close();
    log_.reset();
  }
  platform::EndProcess(exit_code_);
}

}  // namespace launcher
