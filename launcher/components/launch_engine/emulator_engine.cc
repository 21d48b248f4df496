#include "launcher/components/launch_engine/emulator_engine.h"

#include <optional>
#include <vector>

#include "launcher/components/archives/leftover_folders.h"
#include "launcher/components/archives/unpacked_game.h"
#include "launcher/components/launch_engine/argument_template.h"
#include "launcher/components/launch_engine/emulators_ini.h"
#include "launcher/components/launch_engine/environment_template.h"
#include "launcher/components/launch_engine/game_placeholders.h"
#include "launcher/components/launch_engine/program_location.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/process.h"

namespace launcher {

namespace {

// Far above any hand-written list; keeps a stray large file out of memory.
constexpr size_t kMaxEmulatorsIniBytes = size_t{1} << 20;

}  // namespace

std::unique_ptr<LaunchEngine> CreateLaunchEngine(const std::string& program_folder, platform::Dialog* dialog) {
  return std::make_unique<EmulatorEngine>(program_folder, dialog);
}

EmulatorEngine::EmulatorEngine(std::string program_folder, platform::Dialog* dialog)
    : program_folder_(std::move(program_folder)), dialog_(dialog) {}

platform::Dialog& EmulatorEngine::dialog() {
  if (!dialog_) dialog_ = &platform::SystemDialog();
  return *dialog_;
}

void EmulatorEngine::SetInitialSwitch(Truth value) { initial_switch_ = value; }
void EmulatorEngine::SetDatabaseName(std::string& name) { database_name_ = name; }
void EmulatorEngine::SetReZipNotify(Truth value) { rezip_.notify = value; }

void EmulatorEngine::SetReZipOptions(Truth rezip_games, Truth rezip_ask, int32_t& rezip_additional) {
  rezip_.games = rezip_games;
  rezip_.ask = rezip_ask;
  rezip_.additional = rezip_additional;
}

void EmulatorEngine::SetReZipLegacy(Truth value) { rezip_.legacy = value; }
void EmulatorEngine::SetWaitForExit(Truth value) { wait_for_exit_ = value; }

std::string EmulatorEngine::RunGame(int32_t emulator_index, std::string& game_path, int32_t filename_index,
                                    std::string& file_to_run, std::string& temp_path, Truth /*initial_flag*/,
                                    int32_t players_from, int32_t players_to, int32_t& control,
                                    std::string& /*comment*/, std::string& /*v_comment*/, int32_t& pal_ntsc,
                                    Truth true_drive_emu, std::string& zandrel) {
  EngineLog log(program_folder_);
  const std::string result = Launch(log, emulator_index, game_path, filename_index, file_to_run, temp_path,
                                    players_from, players_to, control, pal_ntsc, true_drive_emu != 0, zandrel);
  log.Field("Result", result.empty() ? "no error" : result);
  return result;
}

std::string EmulatorEngine::Launch(EngineLog& log, int32_t emulator_index, const std::string& game_path,
                                   int32_t filename_index, const std::string& file_to_run, const std::string& temp_path,
                                   int32_t players_from, int32_t players_to, int32_t control, int32_t pal_ntsc,
                                   bool true_drive, const std::string& zandrel) {
  std::string folder = program_folder_;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string ini_path = folder + database_name_ + "\\Emulators.ini";
  log.Field("Emulator list", ini_path);
  if (!platform::FileExists(ini_path)) return "The emulator list " + ini_path + " does not exist";
  std::optional<std::string> content = platform::ReadFileBytes(ini_path, kMaxEmulatorsIniBytes);
  if (!content) return "The emulator list " + ini_path + " cannot be read";

  std::string error;
  const EmulatorsIni ini(ini_path, *content);
  std::optional<EmulatorEntry> emulator = ini.Find(emulator_index, &error);
  if (!emulator) return error;
  const std::string label = emulator->Label() + " in " + ini_path;
  log.Field("Emulator", emulator->Label());
  for (const std::string& key : emulator->unknown_keys) {
    log.Field("Warning",
              "[Emulator" + std::to_string(emulator->number) + "] " + key + " is no emulator setting and is ignored");
  }

  log.Field("Game file", game_path);
  std::optional<std::string> host_game = platform::ToHostPath(game_path);
  if (!host_game) return "The game file \"" + game_path + "\" is not on any drive";
  // Else the emulator would fail on its own and the run log would still call
  // the launch a success.
  if (!platform::FileExists(*host_game)) return "The game file \"" + game_path + "\" does not exist";

  // What earlier runs left behind goes first, whatever this game is.
  std::optional<std::string> host_temp = platform::ToHostPath(temp_path);
  if (host_temp && !platform::FolderExists(*host_temp)) host_temp.reset();
  if (host_temp) {
    // An earlier game that was not waited for gets its changes written back
    // now, before this one is unpacked: it may be the same game.
    EarlierRuns earlier;
    earlier.settings = rezip_;
    earlier.dialog = &dialog();
    earlier.temp_display = temp_path;
    earlier.report = [&log](const std::string& what, const std::string& text) { log.Field(what, text); };
    ClearLeftoverFolders(*host_temp, earlier);
  }

  std::unique_ptr<UnpackedGame> unpacked;
  if (emulator->opens_archives) {
    log.Line("Not unpacked: the emulator opens archives itself (Archives=1)");
  } else {
    std::optional<ArchiveLimits> limits = ini.Limits(&error);
    if (!limits) return error;
    UnpackRequest request;
    request.archive = *host_game;
    request.display = game_path;
    request.temp_folder = host_temp.value_or("");
    request.temp_display = temp_path;
    request.limits = *limits;
    request.file_to_run = file_to_run;
    request.filename_index = filename_index;
    request.progress = &dialog();
    UnpackOutcome outcome = UnpackedGame::Unpack(request);
    if (!outcome.error.empty()) return outcome.error;
    unpacked = std::move(outcome.game);
    if (unpacked) {
      log.Field("Unpacked into", unpacked->folder());
      log.Field("File to run", unpacked->run_file());
    } else {
      log.Line("Not unpacked: the game file is no archive");
    }
  }

  GameValues game;
  game.database_name = database_name_;
  game.host_game_path = unpacked ? unpacked->run_file() : *host_game;
  game.temp_path = temp_path;
  game.file_to_run = file_to_run;
  game.filename_index = filename_index;
  game.players_from = players_from;
  game.players_to = players_to;
  game.control = control;
  game.pal_ntsc = pal_ntsc;
  game.true_drive = true_drive;
  game.zandrel = zandrel;
  const Placeholders values = GamePlaceholders(game);
  std::vector<std::string> args, environment, warnings;
  if (!ExpandTemplate(emulator->arguments, values, &args, &error, &warnings)) return label + ": " + error;
  for (const std::string& warning : warnings) log.Field("Warning", "Arguments: " + warning);
  // A failure from here on is reported with the warnings: they may be why.
  auto failed = [&](const std::string& why) {
    std::string text = label + ": " + why;
    for (const std::string& warning : warnings) text += "; note: " + warning;
    return text;
  };
  if (!ExpandEnvironment(emulator->environment, values, &environment, &error)) return failed(error);

  std::optional<std::string> program = LocateProgram(emulator->program, program_folder_, &error);
  if (!program) return failed(error);
  log.Field("Program", *program + " (from Program=" + emulator->program + ")");
  for (size_t i = 0; i < args.size(); ++i) log.Field("Argument " + std::to_string(i + 1), "[" + args[i] + "]");

  std::string work_folder = platform::HostParentFolder(game.host_game_path);
  std::string named_folder;
  if (!ExpandPlaceholders(emulator->folder, "the folder", values, &named_folder, &error)) return failed(error);
  if (!named_folder.empty()) {
    std::optional<std::string> named = LocateWorkFolder(named_folder, program_folder_, &error);
    if (!named) return failed(error);
    work_folder = *named;
  }
  log.Field("Working folder", work_folder);
  for (const std::string& entry : environment) log.Field("Environment", entry);

  // The emulator holds the unpacked folder's in-use file from its start, so
  // the folder stays its own even when this launcher is killed right after.
  std::optional<platform::Process> process = platform::StartProgram(
      *program, args, work_folder, &error, environment, unpacked ? unpacked->in_use() : nullptr);
  if (!process) return failed("cannot start " + *program + ": " + error);
  log.Field("Process", std::to_string(process->pid()));
  if (!wait_for_exit_) {
    log.Line("Not waited for");
    if (unpacked) unpacked->LeaveWith(process->pid());
    return "";
  }
  if (unpacked) unpacked->ShareWith(process->pid());
  // The emulator's exit status is its own business; only the wait matters.
  const int exit_code = process->Wait();
  if (exit_code < 0 && unpacked) {
    unpacked->LeaveWith(process->pid());
    return "The end of the emulator could not be awaited; nothing was written back into " + game_path;
  }
  log.Field("Ended", exit_code < 0 ? "could not be awaited" : "exit status " + std::to_string(exit_code));
  if (!unpacked) return "";
  const std::string written_back = unpacked->WriteBack(rezip_, dialog());
  log.Field("Write-back", written_back.empty() ? "no error" : written_back);
  return written_back;
}

}  // namespace launcher
