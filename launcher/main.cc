// Quorvel: launches one game of a game database in its emulator.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "launcher/components/jet/jet_database_engine.h"
#include "launcher/components/component_choice.h"
#include "launcher/launcher.h"
#include "platform/console_text.h"
#include "platform/desktop_notice.h"
#include "platform/dialog.h"
#include "platform/parent_console.h"
#include "platform/program.h"
#include "platform/terminal_text.h"

int main(int argc, char** argv) {
  platform::UseParentConsole();
  platform::LoadProgramDrives();
  launcher::LauncherServices services;
  // Vantorra.ini's choice is read once a run: the support component is made
  // at the start, the engine later.
  auto source = std::make_shared<std::optional<launcher::ComponentSource>>();
  auto chosen = [source] {
    if (!*source) *source = launcher::ComponentSetting(platform::ProgramFolder());
    return **source;
  };
  services.create_support = [chosen] { return launcher::CreateSupportComponent(chosen()); };
  services.create_database_engine = [] { return std::make_unique<launcher::JetDatabaseEngine>(); };
  services.create_launch_engine = [chosen](const launcher::LauncherState& state) {
    return launcher::CreateChosenLaunchEngine(chosen(), state.ProgramFolder);
  };
  services.dialog = &platform::SystemDialog();
  services.program_folder = platform::ProgramFolder;
  services.version_major = platform::VersionMajor();
  services.version_minor = platform::VersionMinor();
  services.argument_text = platform::CommandLineText(argc, argv);
  const std::string own_name = platform::ProgramFileName();
  if (!own_name.empty()) services.program_name = own_name;
  services.print = [](const std::string& text) { platform::WriteText(stdout, text); };
  // A failed run would otherwise show nothing, at a terminal or started by a
  // frontend that keeps standard error in its own log: one line says why and
  // where the log is. The line may hold a typed or stored name: the log keeps
  // it as it is, standard error gets it without the bytes that would steer a
  // terminal.
  services.report_failure = [](const std::string& line, const std::string& log_host_path) {
    platform::WriteText(stderr, std::string("Quorvel: ") + platform::TerminalText(line) + " (the run log is " +
                                    platform::TerminalText(log_host_path) + ")\n");
  };
  // Started from a desktop entry or a frontend, no one reads standard error:
  // the session's notification service shows the same line.
  services.session = platform::CurrentDesktopSession();
  services.notify_failure = [](const std::string& line, const std::string& log_host_path) {
    platform::SendDesktopNotice("Quorvel", line + "\nThe run log is " + log_host_path);
  };
  if (platform::StandardErrorIsTerminal()) {
    services.report_note = [](const std::string& note) {
      platform::WriteText(stderr, std::string("Quorvel: ") + platform::TerminalText(note) + "\n");
    };
  }
  launcher::Launcher(std::move(services)).FormLoad();
}
