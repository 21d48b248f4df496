/*
 * Carries one launch from the caller's arguments to a started emulator. RunGame gathers the
 * arguments and the stored settings into a GameRequest, and Launch passes that through the steps:
 * read the list, choose the emulator, find the game, clear earlier runs, unpack, build the
 * command, run it. Settings must be set before RunGame, because the steps read them from the
 * members. The first step that fails ends the launch, and its text becomes the result; an empty
 * string means success.
 */
#include "launcher/components/launch_engine/emulator_engine.h"

#include <optional>
#include <vector>

#include "launcher/components/archives/leftover_folders.h"
#include "launcher/components/archives/unpacked_game.h"
#include "launcher/components/launch_engine/argument_template.h"
#include "launcher/components/launch_engine/environment_template.h"
#include "launcher/components/launch_engine/game_placeholders.h"
#include "launcher/components/launch_engine/program_location.h"
#include "platform/file_ops.h"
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

// A null dialog is replaced by the system's on first use and the pointer is kept, so later calls
// get the same one. Code here must go through this method, since dialog_ itself may still be null.
platform::Dialog& EmulatorEngine::dialog() {
  if (!dialog_) dialog_ = &platform::SystemDialog();
  return *dialog_;
}

void EmulatorEngine::SetInitialSwitch(Truth value) { initial_switch_ = value; }
void EmulatorEngine::SetDatabaseName(std::string& name) { database_name_ = name; }
void EmulatorEngine::SetReZipNotify(Truth value) { rezip_.notify = value; }

// These settings serve two places: the write-back after this run, and the write-back of earlier
// runs' folders in ClearEarlierRuns.
void EmulatorEngine::SetReZipOptions(Truth rezip_games, Truth rezip_ask, int32_t& rezip_additional) {
  rezip_.games = rezip_games;
  rezip_.ask = rezip_ask;
  rezip_.additional = rezip_additional;
}

void EmulatorEngine::SetReZipLegacy(Truth value) { rezip_.legacy = value; }
void EmulatorEngine::SetWaitForExit(Truth value) { wait_for_exit_ = value; }

// The reference parameters are only read; what the steps need is copied into `game`, which
// FindGame then completes with host paths.
std::string EmulatorEngine::RunGame(int32_t emulator_index, std::string& game_path, int32_t filename_index,
                                    std::string& file_to_run, std::string& temp_path, Truth /*initial_flag*/,
                                    int32_t players_from, int32_t players_to, int32_t& control,
                                    std::string& /*comment*/, std::string& /*v_comment*/, int32_t& pal_ntsc,
                                    Truth true_drive_emu, std::string& zandrel) {
  GameRequest game;
  game.display = game_path;
  game.temp_display = temp_path;
  game.database_name = database_name_;
  game.file_to_run = file_to_run;
  game.filename_index = filename_index;
  game.players_from = players_from;
  game.players_to = players_to;
  game.control = control;
  game.pal_ntsc = pal_ntsc;
  game.true_drive = true_drive_emu != 0;
  game.zandrel = zandrel;
  // One log object spans the whole launch, so the final Result line is written for failures as
  // well as successes.
  EngineLog log(program_folder_);
  const std::string result = Launch(log, emulator_index, game);
  log.Field("Result", result.empty() ? "no error" : result);
  return result;
}

// The order matters: FindGame supplies the temporary folder that ClearEarlierRuns and unpacking
// use, and clearing comes before unpacking because an earlier run may still owe changes to the
// same archive.
std::string EmulatorEngine::Launch(EngineLog& log, int32_t emulator_index, GameRequest& game) {
  std::string error;
  std::optional<EmulatorList> list = ReadEmulatorList(log, &error);
  if (!list) return error;
  std::optional<EmulatorEntry> emulator = FindEmulator(log, *list, emulator_index, &error);
  if (!emulator) return error;
  error = FindGame(log, game);
  if (!error.empty()) return error;
  ClearEarlierRuns(log, game);

  // Declared out here so that the unpacked folder outlives PrepareCommand and RunEmulator, which
  // use its file and its in-use handle.
  std::unique_ptr<UnpackedGame> unpacked;
  if (emulator->opens_archives) {
    log.Line("Not unpacked: the emulator opens archives itself (Archives=1)");
  } else {
    error = UnpackGame(log, list->ini, game, &unpacked);
    if (!error.empty()) return error;
  }
  const std::string label = emulator->Label() + " in " + list->path;
  // An unpacked game is run from its extracted file; otherwise the emulator gets the game file
  // itself, which may be an archive if it opens those.
  std::optional<EmulatorCommand> command =
      PrepareCommand(log, *emulator, label, game, unpacked ? unpacked->run_file() : game.host_path, &error);
  if (!command) return error;
  return RunEmulator(log, *command, game, unpacked.get());
}

std::optional<EmulatorEngine::EmulatorList> EmulatorEngine::ReadEmulatorList(EngineLog& log, std::string* error) {
  std::string folder = program_folder_;
  // Accepts a folder without its final backslash: "C:\Launcher" and database "Demo" give
  // "C:\Launcher\Demo\Emulators.ini". An empty folder is left empty, so the path does not turn
  // into one from the drive's root.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string ini_path = folder + database_name_ + "\\Emulators.ini";
  log.Field("Emulator list", ini_path);
  // Checked apart from reading so that a missing list and an unreadable one give different
  // messages.
  if (!platform::FileExists(ini_path)) {
    *error = "The emulator list " + ini_path + " does not exist";
    return std::nullopt;
  }
  std::optional<std::string> content = platform::ReadFileBytes(ini_path, kMaxEmulatorsIniBytes);
  if (!content) {
    *error = "The emulator list " + ini_path + " cannot be read";
    return std::nullopt;
  }
  return EmulatorList{ini_path, EmulatorsIni(ini_path, *content)};
}

std::optional<EmulatorEntry> EmulatorEngine::FindEmulator(EngineLog& log, const EmulatorList& list,
                                                           int32_t emulator_index, std::string* error) {
  // Find sets `error` when it gives nothing, so the caller can return that text as it is.
  std::optional<EmulatorEntry> emulator = list.ini.Find(emulator_index, error);
  if (!emulator) return std::nullopt;
  log.Field("Emulator", emulator->Label());
  // An unknown key, such as a misspelled one, is told in the log but does not stop the launch.
  for (const std::string& key : emulator->unknown_keys) {
    log.Field("Warning",
              "[Emulator" + std::to_string(emulator->number) + "] " + key + " is no emulator setting and is ignored");
  }
  return emulator;
}

std::string EmulatorEngine::FindGame(EngineLog& log, GameRequest& game) {
  log.Field("Game file", game.display);
  std::optional<std::string> host_game = platform::ToHostPath(game.display);
  if (!host_game) return "The game file \"" + game.display + "\" is not on any drive";
  // Else the emulator would fail on its own and the run log would still call
  // the launch a success.
  std::optional<std::string> file = FindGameFile(*host_game);
  if (!file) return "The game file \"" + game.display + "\" does not exist";
  // Set only once both lookups have succeeded, so a failed call leaves these fields of the request
  // untouched.
  game.host_path = std::move(*host_game);
  game.file = std::move(*file);

  std::optional<std::string> host_temp = platform::ToHostPath(game.temp_display);
  // A missing temporary folder is no error at this point, because a game that is not unpacked does
  // not need it. temp_folder then stays empty, which makes ClearEarlierRuns return at once and
  // leaves the complaint to unpacking.
  if (host_temp && platform::LeadsToFolder(*host_temp)) game.temp_folder = std::move(*host_temp);
  return "";
}

void EmulatorEngine::ClearEarlierRuns(EngineLog& log, const GameRequest& game) {
  // What earlier runs left behind goes first, whatever this game is.
  if (game.temp_folder.empty()) return;
  // An earlier game that was not waited for gets its changes written back
  // now, before this one is unpacked: it may be the same game.
  EarlierRuns earlier;
  // Changes from an earlier game are written back under the settings of the current launch, not
  // those in force when that game was started.
  earlier.settings = rezip_;
  earlier.dialog = &dialog();
  earlier.temp_display = game.temp_display;
  // The callback borrows `log` by reference, which is fine because `earlier` ends with this method
  // and the log belongs to RunGame.
  earlier.report = [&log](const std::string& what, const std::string& text) { log.Field(what, text); };
  ClearLeftoverFolders(game.temp_folder, earlier);
}

std::string EmulatorEngine::UnpackGame(EngineLog& log, const EmulatorsIni& ini, const GameRequest& game,
                                       std::unique_ptr<UnpackedGame>* unpacked) {
  std::string error;
  // The limits are read before it is known whether the game is an archive, so a malformed
  // [Archives] value also stops a plain game, unless the emulator has Archives=1.
  std::optional<ArchiveLimits> limits = ini.Limits(&error);
  if (!limits) return error;
  // There are three outcomes: an error text, an unpacked game, or neither, which means the file is
  // no archive and is run as it is.
  UnpackOutcome outcome = UnpackedGame::Unpack(game, *limits, &dialog());
  if (!outcome.error.empty()) return outcome.error;
  *unpacked = std::move(outcome.game);
  if (*unpacked) {
    log.Field("Unpacked into", (*unpacked)->folder());
    log.Field("File to run", (*unpacked)->run_file());
  } else {
    log.Line("Not unpacked: the game file is no archive");
  }
  return "";
}

// Gives for example "Emulator 2 in C:\Launcher\Demo\Emulators.ini: cannot start ...", followed by
// "; note: ..." for every warning.
std::string EmulatorEngine::EmulatorCommand::Failed(const std::string& why) const {
  std::string text = label + ": " + why;
  for (const std::string& warning : warnings) text += "; note: " + warning;
  return text;
}

std::optional<EmulatorEngine::EmulatorCommand> EmulatorEngine::PrepareCommand(EngineLog& log,
                                                                              const EmulatorEntry& emulator,
                                                                              const std::string& label,
                                                                              const GameRequest& game,
                                                                              const std::string& run_file,
                                                                              std::string* error) {
  EmulatorCommand command;
  command.label = label;
  // One set of values serves the arguments, the environment and the working folder, so a
  // placeholder means the same in all three.
  const Placeholders values = GamePlaceholders(game, run_file);
  // If the template itself cannot be expanded, the error gets only the label; the warnings are
  // added to later failures.
  if (!ExpandTemplate(emulator.arguments, values, &command.args, error, &command.warnings)) {
    *error = label + ": " + *error;
    return std::nullopt;
  }
  for (const std::string& warning : command.warnings) log.Field("Warning", "Arguments: " + warning);
  // A failure from here on is reported with the warnings: they may be why.
  auto failed = [&] {
    *error = command.Failed(*error);
    return std::nullopt;
  };
  // `failed` wraps the text this step has just put into `error`, so it may be called only after a
  // step that set it, and only once.
  if (!ExpandEnvironment(emulator.environment, values, &command.environment, error)) return failed();

  std::optional<std::string> program = LocateProgram(emulator.program, program_folder_, error);
  if (!program) return failed();
  command.program = *program;
  log.Field("Program", command.program + " (from Program=" + emulator.program + ")");
  for (size_t i = 0; i < command.args.size(); ++i) {
    // The brackets make empty arguments and blanks at either end visible: a path with a blank
    // shows as one [..] entry.
    log.Field("Argument " + std::to_string(i + 1), "[" + command.args[i] + "]");
  }

  // The default is the folder of the file being run, which for an unpacked game is inside the
  // temporary folder. A Folder setting replaces it, unless its text expands to nothing.
  command.work_folder = platform::HostParentFolder(run_file);
  std::string named_folder;
  if (!ExpandPlaceholders(emulator.folder, "the folder", values, &named_folder, error)) return failed();
  if (!named_folder.empty()) {
    std::optional<std::string> named = LocateWorkFolder(named_folder, program_folder_, error);
    if (!named) return failed();
    command.work_folder = *named;
  }
  log.Field("Working folder", command.work_folder);
  for (const std::string& entry : command.environment) log.Field("Environment", entry);
  return command;
}

std::string EmulatorEngine::RunEmulator(EngineLog& log, const EmulatorCommand& command, const GameRequest& game,
                                        UnpackedGame* unpacked) {
  std::string error;
  // The emulator holds the unpacked folder's in-use file from its start, so
  // the folder stays its own even when this launcher is killed right after.
  std::optional<platform::Process> process =
      platform::StartProgram(command.program, command.args, command.work_folder, &error, command.environment,
                             unpacked ? unpacked->in_use() : nullptr);
  if (!process) return command.Failed("cannot start " + command.program + ": " + error);
  log.Field("Process", std::to_string(process->pid()));
  // Without waiting, changes cannot be written back now. The unpacked folder is left tied to the
  // emulator's process id, for a later launch to settle in ClearEarlierRuns.
  if (!wait_for_exit_) {
    log.Line("Not waited for");
    if (unpacked) unpacked->LeaveWith(process->pid());
    return "";
  }
  // Must come before the wait, while the emulator is running and both processes use the folder.
  if (unpacked) unpacked->ShareWith(process->pid());
  // The emulator's exit status is its own business; only the wait matters.
  const int exit_code = process->Wait();
  // A negative code means that the wait failed, so the emulator may still be writing. Its folder
  // is left to it as in the unwaited case, since writing back now could store half-finished files.
  if (exit_code < 0 && unpacked) {
    unpacked->LeaveWith(process->pid());
    return "The end of the emulator could not be awaited; nothing was written back into " + game.display;
  }
  // Without an unpacked folder a failed wait is only logged, because nothing depends on the
  // emulator having ended.
  log.Field("Ended", exit_code < 0 ? "could not be awaited" : "exit status " + std::to_string(exit_code));
  if (!unpacked) return "";
  // Runs whatever the exit status was: an emulator that ends with status 1 still gets its changes
  // written back. A problem here becomes the launch's result although the game did run.
  const std::string written_back = unpacked->WriteBack(rezip_, dialog());
  log.Field("Write-back", written_back.empty() ? "no error" : written_back);
  return written_back;
}

}  // namespace launcher
