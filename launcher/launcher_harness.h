// For tests: one launcher run driven in-process, with its program folder at
// C:\Tools\Launcher\ on the test drives, with a scripted
// dialog and a recording launch engine. The run's end is caught instead of
// ending the test process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/launch_engine/launch_engine.h"
#include "launcher/components/local_support_component.h"
#include "launcher/launcher.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/scripted_dialog.h"
#include "platform/test_drives.h"
#include "platform/test_folder.h"
#include "platform/test_run_log.h"

namespace launcher {

struct ProcessEnded {
  int code;
};

// Records every call; RunGame answers `result`.
class RecordingLaunchEngine : public LaunchEngine {
 public:
  struct Log {
    std::vector<std::string> calls;
    std::string result;
  };
  explicit RecordingLaunchEngine(Log* log) : log_(log) {}
  ~RecordingLaunchEngine() override { log_->calls.push_back("released"); }

  void SetInitialSwitch(Truth v) override { Add("SetInitialSwitch(" + std::to_string(v) + ")"); }
  void SetDatabaseName(std::string& n) override { Add("SetDatabaseName(" + n + ")"); }
  void SetReZipNotify(Truth v) override { Add("SetReZipNotify(" + std::to_string(v) + ")"); }
  void SetReZipOptions(Truth g, Truth a, int32_t& add) override {
    Add("SetReZipOptions(" + std::to_string(g) + "," + std::to_string(a) + "," + std::to_string(add) + ")");
  }
  void SetReZipLegacy(Truth v) override { Add("SetReZipLegacy(" + std::to_string(v) + ")"); }
  void SetWaitForExit(Truth v) override { Add("SetWaitForExit(" + std::to_string(v) + ")"); }
  std::string RunGame(int32_t emu, std::string& game_path, int32_t index, std::string& file_to_run,
                      std::string& temp_path, Truth flag, int32_t from, int32_t to, int32_t& control,
                      std::string& comment, std::string& v_comment, int32_t& pal, Truth true_drive,
                      std::string& zandrel) override {
    std::string args[] = {std::to_string(emu), game_path, std::to_string(index), file_to_run, temp_path,
                          std::to_string(flag), std::to_string(from), std::to_string(to),
                          std::to_string(control), comment, v_comment, std::to_string(pal),
                          std::to_string(true_drive), zandrel};
    std::string call = "RunGame(";
    for (size_t i = 0; i < std::size(args); ++i) call += (i ? "|" : "") + args[i];
    Add(call + ")");
    return log_->result;
  }

 private:
  void Add(const std::string& call) { log_->calls.push_back(call); }
  Log* log_;
};

class LauncherHarness {
 public:
  struct Result {
    int exit_code = -1;
    std::vector<std::string> log;  // physical lines, CR LF removed
    std::string raw_log;
    bool log_exists = false;
  };

  LauncherHarness() {
    if (platform::TestDrives::Unusable().empty()) {
      drives_.emplace();
      drives_->Use('C', platform::kDriveFixed);
      drives_->MakeFolder(program_folder);
      drives_->Claim("C:\\Tembrel");  // the launcher's default temporary folder
    } else {
      // Windows without test drives: the program folder is the test
      // folder's own path, for the tests that need no drive letters.
      program_folder = dir_.MakeFolder("c/Tools/Launcher");
    }
  }

  const platform::TestFolder& dir() const { return dir_; }
  // Only after SKIP_WITHOUT_TEST_DRIVES().
  platform::TestDrives& drives() { return *drives_; }
  // Host path of a file under the program folder ("/" between parts).
  std::string ProgramFile(const std::string& rel) const {
    if (!drives_) return dir_ / ("c/Tools/Launcher/" + rel);
    return drives_->Host(program_folder + "\\" + platform::Backslashed(rel));
  }
  void Write(const std::string& rel_to_program, const std::string& content) {
    if (!drives_) {
      dir_.Write("c/Tools/Launcher/" + rel_to_program, content);
    } else {
      drives_->Write(program_folder + "\\" + platform::Backslashed(rel_to_program), content);
    }
  }

  platform::ScriptedDialog dialog;
  RecordingLaunchEngine::Log engine;
  std::string program_folder = "C:\\Tools\\Launcher";
  std::function<std::unique_ptr<SupportComponent>()> create_support = [] {
    return std::make_unique<LocalSupportComponent>();
  };
  std::function<std::unique_ptr<DatabaseEngine>()> create_database_engine;
  // The recording engine unless set.
  std::function<std::unique_ptr<LaunchEngine>(const LauncherState&)> create_launch_engine;
  std::function<void(const std::string&, const std::string&)> report_failure;
  platform::DesktopSession session;
  std::function<void(const std::string&, const std::string&)> notify_failure;
  // Inspects the state after the run.
  std::function<void(const LauncherState&)> inspect;

  // A whole run, from the argument text to the stop.
  Result Run(const std::string& argument_text) {
    return Drive(argument_text, [](Launcher& l) { l.FormLoad(); });
  }

  // Stages called directly on a launcher whose log is open and whose
  // program folder and support component are set, as after the run's start.
  Result RunStages(const std::function<void(Launcher&)>& body) {
    return Drive("", [&](Launcher& l) {
      l.mutable_state().ProgramFolder = program_folder + "\\";
      l.mutable_state().VersionText = "1.0";
      l.mutable_state().Support = create_support();
      l.OpenRunLog();
      body(l);
    });
  }

 private:
  Result Drive(const std::string& argument_text, const std::function<void(Launcher&)>& body) {
    LauncherServices services;
    services.create_support = create_support;
    services.create_database_engine = create_database_engine;
    services.create_launch_engine = create_launch_engine;
    if (!services.create_launch_engine) {
      services.create_launch_engine = [this](const LauncherState&) {
        return std::make_unique<RecordingLaunchEngine>(&engine);
      };
    }
    services.dialog = &dialog;
    services.program_folder = [this] { return program_folder; };
    services.version_major = 1;
    services.version_minor = 0;
    services.argument_text = argument_text;
    services.report_failure = report_failure;
    services.session = session;
    services.notify_failure = notify_failure;
    Result r;
    platform::SetEndProcessHook([](int code) { throw ProcessEnded{code}; });
    Launcher launcher(std::move(services));
    try {
      body(launcher);
    } catch (const ProcessEnded& e) {
      r.exit_code = e.code;
    }
    platform::SetEndProcessHook(nullptr);
    if (inspect) inspect(launcher.state());
    std::optional<std::string> host = platform::ToHostPath(program_folder + "\\Quorvel.log");
    r.log_exists = host && platform::FileExists(*host);
    if (r.log_exists) {
      r.raw_log = platform::RunLogText(platform::ReadHostFile(*host));
      size_t pos = 0;
      while (pos < r.raw_log.size()) {
        size_t end = r.raw_log.find("\r\n", pos);
        if (end == std::string::npos) end = r.raw_log.size();
        r.log.push_back(r.raw_log.substr(pos, end - pos));
        pos = end + 2;
      }
    }
    return r;
  }

  platform::TestFolder dir_;
  std::optional<platform::TestDrives> drives_;
};

}  // namespace launcher
