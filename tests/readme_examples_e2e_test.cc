// Every file the README shows as an example, copied into a program folder as
// a user would copy it and run: ini files, the job file, the interpreter
// wrapper and the frontend commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// What the examples are run as: the POSIX build's files (Drives.ini), Linux
// folders, a shell-script interpreter wrapper and Linux command lines.
const char kPosixExamples[] = "the README's examples are for the POSIX build: Drives.ini, Linux folders, shell scripts";

// One named code block of the README. SetUp files the text under the name, so of two blocks with
// the same name the later one wins.
struct Example {
  std::string name;  // the file it stands for, from its first comment line
  std::string text;
};

// Fenced blocks whose first comment line names a file ("; Drives.ini, ...",
// "# wine-cmd: ...", after a "#!" line). Any other "ini" block is an example
// without a name, which fails the test below.
std::vector<Example> ReadmeExamples() {
  std::istringstream in(e2e::ReadFile(std::string(SOURCE_DIR) + "/README.md"));
  std::vector<Example> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("```")) continue;
    const std::string language = line.substr(3);
    std::vector<std::string> body;
    while (std::getline(in, line) && line != "```") body.push_back(line);
    // A "#!" line has to stay first in a script, so the naming comment is then looked for on the
    // second line.
    size_t first = !body.empty() && body[0].starts_with("#!") ? 1 : 0;
    std::string name;
    if (first < body.size() && (body[first].starts_with("; ") || body[first].starts_with("# "))) {
      name = body[first].substr(2);
      // The name ends at the first comma or colon, so "; Drives.ini, ..." gives "Drives.ini".
      // Without either, the rest of the line is the name, blanks included, as in "Emulators.ini
      // for DOSBox".
      name = name.substr(0, name.find_first_of(",:"));
    }
    // A comment without a dot is taken for prose, not a file name; wine-cmd is the one name
    // allowed without a dot.
    if (name.find('.') == std::string::npos && name != "wine-cmd") name.clear();
    // An ini block is kept even without a name. It ends up under the empty key, which
    // EveryExampleNamesTheFileItStandsFor does not expect.
    if (name.empty() && language != "ini") continue;
    std::string text;
    for (const std::string& l : body) text += l + "\n";
    out.push_back({name, text});
  }
  return out;
}

// Replaces each occurrence from left to right. The search goes on after the inserted text, so a
// replacement that itself contains `from` is not replaced again. `from` must not be empty: it
// would match everywhere and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Blanks separate, double quotes group: how both a frontend and a desktop
// entry split a command.
std::vector<std::string> SplitCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts a word, so "" yields an empty argument, while a run of blanks yields
      // none.
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The rest of the first line that starts with `key`, or an empty string when there is none. The
// key has to include its separator, as in "Exec=", or that becomes part of the value.
std::string ValueOf(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return "";
}

class ReadmeExamplesTest : public ::testing::Test {
 protected:
  // Runs before each test, so each starts with a freshly filled collection folder: the demo
  // database with the built programs beside it. The tests add the ini files themselves.
  void SetUp() override {
    for (const struct Example& e : ReadmeExamples()) examples_[e.name] = e.text;
    collection_ = root_ / "vantorra";
    fs::create_directories(collection_);
    fs::copy(std::string(SOURCE_DIR) + "/demo/Demo", platform::FsPath(root_ / "vantorra/Demo"), fs::copy_options::recursive);
    for (const char* program : {"Quorvel", "Brindlow", "demo_emulator"}) {
      root_.CopyProgram(e2e::BuiltProgram(program), std::string("vantorra/") + program);
    }
  }
  // The example with the README's folders replaced by the test's.
  std::string ExampleText(const std::string& name) {
    // EXPECT rather than ASSERT, because ASSERT can only return from a void function. After a
    // failure the lookup below adds an empty entry and the test goes on with empty text.
    EXPECT_TRUE(examples_.count(name)) << "the README has no example " << name;
    std::string text = examples_[name];
    text = Replace(text, "/home/me/vantorra", collection_);
    text = Replace(text, "/home/me/bin", root_ / "bin");
    text = Replace(text, "/media/me/USBSTICK", root_ / "usb");
    return Replace(text, "/media/cdrom", root_ / "cdrom");
  }
  // Runs a program in the collection folder with the display variables removed, so the outcome
  // does not depend on the desktop session the tests are started from.
  e2e::RunResult RunIn(const std::string& program, const std::vector<std::string>& args,
                       std::map<std::string, std::string> env = {}) {
    e2e::RunOptions options;
    options.args = args;
    options.set_env = std::move(env);
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.folder = collection_;
    return e2e::Run(program, options);
  }
  std::string Log() { return e2e::ReadFile(collection_ + "/Quorvel.log"); }

  e2e::TempFolder root_;
  std::string collection_;
  std::map<std::string, std::string> examples_;
};

TEST_F(ReadmeExamplesTest, EveryExampleNamesTheFileItStandsFor) {
  std::set<std::string> names;
  // Desktop entries may have any file name, so they all count as "*.desktop"; the set folds
  // several into one.
  for (const auto& [name, text] : examples_) names.insert(name.ends_with(".desktop") ? "*.desktop" : name);
  EXPECT_EQ(names,
            (std::set<std::string>{"*.desktop", "Brindlow.ini", "Drives.ini", "Emulators.ini",
                                   "Emulators.ini for DOSBox", "Emulators.ini for Hatari", "Emulators.ini for fs-uae",
                                   "Vantorra.ini", "metadata.pegasus.txt", "wine-cmd"}));
}

TEST_F(ReadmeExamplesTest, IniFilesOfQuorvel) {
  SKIP_ON_WINDOWS(kPosixExamples);
  root_.Write("vantorra/Drives.ini", ExampleText("Drives.ini"));
  root_.Write("vantorra/Vantorra.ini", ExampleText("Vantorra.ini"));
  root_.Write("vantorra/Demo/Emulators.ini", ExampleText("Emulators.ini"));
  const e2e::RunResult r = RunIn(collection_ + "/Quorvel", {"db=Demo", "id=3", "wait=1"});
  const std::string log = Log();
  EXPECT_EQ(r.exit_code, 0) << log;
  EXPECT_NE(log.find("--> App Path: [C:\\]\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("--> Tembrel path found: [C:\\Tembrel]\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("--> Game Launched by ZANDREL - no errors reported\r\n"), std::string::npos) << log;
}

// The emulators' own examples, with a stand-in of each on PATH that records
// its working folder, its arguments and SDL_AUDIODRIVER; the game is the
// demo's zip, which the launcher unpacks unless the emulator opens it.
TEST_F(ReadmeExamplesTest, EmulatorsOnLinux) {
  SKIP_ON_WINDOWS(kPosixExamples);
  // The / of the folder binds tighter than +, so the path is joined first and then put between the
  // two strings.
  root_.Write("vantorra/Vantorra.ini", "[Paths]\r\nTembrel=" + root_ / "tmp" + "\r\n");
  for (const char* emulator : {"dosbox", "fs-uae", "hatari"}) {
    root_.CopyProgram(e2e::BuiltProgram("record_args"), std::string("fakebin/") + emulator);
  }
  const std::string games = collection_ + "/Demo/Games";
  // The real folder's name is not known beforehand, so the expected records hold this placeholder
  // and the recorded fields are rewritten to match.
  const std::string unpacked = "<unpacked>";  // the folder the zip was unpacked into
  struct Case {
    std::string example;
    std::string emu;
    std::string program;
    // The last field is "NAME=value" when the emulator was given the variable and the bare name
    // when it was not.
    std::vector<std::string> record;  // working folder, arguments, SDL_AUDIODRIVER
  } cases[] = {
      {"Emulators.ini for DOSBox",
       "0",
       "dosbox",
       {unpacked, unpacked + "/Marble Run.adf", "-exit", "SDL_AUDIODRIVER=dummy"}},
      {"Emulators.ini for DOSBox",
       "1",
       "dosbox",
       {unpacked, "-c", "mount c \"" + unpacked + "\"", "-c", "c:", "-c", "Marble Run.adf", "-c", "exit",
        "SDL_AUDIODRIVER"}},
      {"Emulators.ini for fs-uae",
       "0",
       "fs-uae",
       {unpacked, "--floppy_drive_0=" + unpacked + "/Marble Run.adf", "--amiga_model=A500", "--automatic_input_grab=0",
        "SDL_AUDIODRIVER"}},
      {"Emulators.ini for Hatari",
       "0",
       "hatari",
       {games, "--confirm-quit", "false", "--sound", "off", "--disk-a", games + "/Marble Run.zip", "SDL_AUDIODRIVER"}},
  };
  for (const Case& c : cases) {
    root_.Write("vantorra/Demo/Emulators.ini", ExampleText(c.example));
    const std::string record = root_ / "record";
    // Without this, a launch that never started the emulator could be judged by the record of the
    // case before.
    fs::remove(record);
    e2e::RunOptions options;
    options.args = {"db=Demo", "fn=Marble Run.zip", "emu=" + c.emu, "wait=1"};
    options.set_env = {{"PATH", root_ / "fakebin"}, {"RECORD_ARGS_TO", record}, {"RECORD_ENV", "SDL_AUDIODRIVER"}};
    // SDL_AUDIODRIVER is cleared so that a value in the tester's own environment cannot pass for
    // one set by the example.
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER"};
    options.folder = collection_;
    const e2e::RunResult r = e2e::Run(collection_ + "/Quorvel", options);
    EXPECT_EQ(r.exit_code, 0) << c.example << "\n" << Log();
    std::vector<std::string> got = e2e::RecordedFields(record);
    ASSERT_FALSE(got.empty()) << c.example << "\n" << Log();
    // A copy, because the loop below rewrites got[0] first and still needs the original folder for
    // the other fields.
    const std::string folder = got[0];
    // If the emulator ran in /t/x, "--floppy_drive_0=/t/x/Marble Run.adf" becomes
    // "--floppy_drive_0=<unpacked>/Marble Run.adf". If it ran in the games folder the paths stay
    // as they are, so a case that expects unpacking fails there.
    for (std::string& field : got) field = Replace(field, folder, folder == games ? games : unpacked);
    EXPECT_EQ(got, c.record) << c.example << " " << c.emu << ", run in " << folder;
    const std::string launch_log = e2e::ReadFile(collection_ + "/Quorvel-launch.log");
    EXPECT_NE(launch_log.find("Program: " + root_ / ("fakebin/" + c.program) + " (from Program=" + c.program + ")\r\n"),
              std::string::npos)
        << launch_log;
    EXPECT_NE(launch_log.find("Result: no error\r\n"), std::string::npos) << launch_log;
  }
}

TEST_F(ReadmeExamplesTest, JobFileWithTheInterpreterWrapper) {
  SKIP_ON_WINDOWS(kPosixExamples);
  root_.Write("vantorra/Brindlow.ini", ExampleText("Brindlow.ini"));
  root_.Write("vantorra/Lib/OldPlayer.dll", "");
  root_.Write("vantorra/Lib/Player.dll", "");
  root_.CopyProgram(e2e::BuiltProgram("demo_emulator"), "vantorra/Tools/Tray.exe");
  root_.CopyProgram(e2e::BuiltProgram("demo_emulator"), "vantorra/Setup/Fix.exe");
  const std::string wrapper = root_.Write("bin/wine-cmd", ExampleText("wine-cmd"));
  // The wrapper is started as a program, so it needs execute permission.
  ASSERT_TRUE(platform::SetMode(wrapper, 0755));
  // Wine itself is not needed to see what it would be handed.
  root_.CopyProgram(e2e::BuiltProgram("fake_interpreter"), "fakebin/wine");
  const std::string notes = root_ / "notes";
  const e2e::RunResult r =
      RunIn(collection_ + "/Brindlow", {},
            {{"ComSpec", wrapper}, {"FAKE_INTERPRETER_LOG", notes}, {"PATH", root_ / "fakebin:/usr/bin:/bin"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The whole file is compared, so a missing, additional or reordered call fails, as does a
  // changed argument.
  EXPECT_EQ(e2e::ReadFile(notes),
            "interpreter\t" + collection_ + "\tcmd.exe\t/c\tregsvr32.exe\t/s\t/u\tLib\\OldPlayer.dll\n" +
                "interpreter\t" + collection_ + "\tcmd.exe\t/c\tregsvr32.exe\t/s\tLib\\Player.dll\n");
}

TEST_F(ReadmeExamplesTest, FrontendCommands) {
  SKIP_ON_WINDOWS(kPosixExamples);
  root_.Write("vantorra/Vantorra.ini", "[Paths]\r\nTembrel=" + root_ / "tmp" + "\r\n");
  // The file name is filled in before the command is split. It contains a blank, so it stays one
  // argument only if the README's launch line puts quotes around it.
  const std::string launch = Replace(ValueOf(ExampleText("metadata.pegasus.txt"), "launch: "), "{file.name}",
                                     "Space Courier.adf");
  std::string desktop;
  // With several desktop entries the last by name is used; with none the command stays empty and
  // fails the word count below.
  for (const auto& [name, text] : examples_) {
    if (name.ends_with(".desktop")) desktop = ValueOf(ExampleText(name), "Exec=");
  }
  for (const std::string& command : {launch, desktop}) {
    const std::vector<std::string> words = SplitCommand(command);
    // A program and at least one argument are required; this also guards words[0], since an empty
    // command splits into no words.
    ASSERT_GE(words.size(), 2u) << command;
    const e2e::RunResult r = RunIn(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
    const std::string log = Log();
    EXPECT_EQ(r.exit_code, 0) << command << "\n" << log;
    EXPECT_NE(log.find("--> Game Launched by ZANDREL - no errors reported\r\n"), std::string::npos) << log;
  }
}

}  // namespace
