/*
 * Turns each launch-engine call into one call on the owned automation object, naming the operation
 * as text and passing the arguments by position through CallProduct. The setters ask for no
 * result, and those that take a single truth value share SetTruth. RunGame is the only call that
 * returns something, the engine's text.
 */
#include "launcher/components/product_launch_engine.h"

#include "launcher/components/automation_call.h"

namespace launcher {

namespace {
using Arg = platform::AutomationArgument;
}  // namespace

ProductLaunchEngine::ProductLaunchEngine(std::unique_ptr<platform::AutomationObject> object)
    : object_(std::move(object)) {}

// The operation is looked up by this text at run time, so a misspelt name still compiles.
void ProductLaunchEngine::SetTruth(const char* operation, Truth value) {
  CallProduct(*object_, operation, {Arg::Truth(value)});
}

void ProductLaunchEngine::SetInitialSwitch(Truth value) { SetTruth("SetInitialSwitch", value); }

void ProductLaunchEngine::SetDatabaseName(std::string& name) {
  // The argument refers to the caller's own string, which must stay alive and in place until the
  // call returns.
  CallProduct(*object_, "SetDatabaseName", {Arg::VariantTextRef(name)});
}

void ProductLaunchEngine::SetReZipNotify(Truth value) { SetTruth("SetReZipNotify", value); }

void ProductLaunchEngine::SetReZipOptions(Truth rezip_games, Truth rezip_ask, int32_t& rezip_additional) {
  // Only the third value goes by reference; the two truth values are passed as plain copies.
  CallProduct(*object_, "SetReZipOptions",
              {Arg::Truth(rezip_games), Arg::Truth(rezip_ask), Arg::Int32Ref(rezip_additional)});
}

void ProductLaunchEngine::SetReZipLegacy(Truth value) { SetTruth("SetReZipLegacy", value); }

void ProductLaunchEngine::SetWaitForExit(Truth value) { SetTruth("SetWaitForExit", value); }

// Players from and to go as variants holding an integer, the true-drive flag
// as one holding a truth value: such a variant arrives as what it holds.
std::string ProductLaunchEngine::RunGame(int32_t emulator_index, std::string& game_path, int32_t filename_index,
                                         std::string& file_to_run, std::string& temp_path, Truth initial_flag,
                                         int32_t players_from, int32_t players_to, int32_t& control,
                                         std::string& comment, std::string& v_comment, int32_t& pal_ntsc,
                                         Truth true_drive_emu, std::string& zandrel) {
  // Fourteen arguments, matched by position alone. Neighbours such as file_to_run and temp_path,
  // or comment and v_comment, have the same kind, so swapping them would compile and still reach
  // the engine. kText requests the kind of result that .text reads; the two have to change
  // together.
  return CallProduct(*object_, "RunGame",
                     {Arg::Int32(emulator_index), Arg::TextRef(game_path), Arg::Int32(filename_index),
                      Arg::TextRef(file_to_run), Arg::TextRef(temp_path), Arg::Truth(initial_flag),
                      Arg::Int32(players_from), Arg::Int32(players_to), Arg::VariantInt32Ref(control),
                      Arg::VariantTextRef(comment), Arg::VariantTextRef(v_comment), Arg::VariantInt32Ref(pal_ntsc),
                      Arg::Truth(true_drive_emu), Arg::VariantTextRef(zandrel)},
                     platform::AutomationResult::kText)
      .text;
}

}  // namespace launcher
