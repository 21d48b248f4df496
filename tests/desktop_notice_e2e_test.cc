// The built Quorvel started from a desktop without a terminal: a failed run
// is also shown as a desktop notice, through a stand-in notification service
// on a private session bus that the test starts in its own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/process.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

class DesktopNoticeE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("no session bus: failures are told in message boxes and the log");
    SKIP_WITHOUT_TEST_DRIVES();
    const std::optional<std::string> daemon = platform::SearchPath("dbus-daemon");
    if (!daemon) GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
    const std::string service = e2e::BuiltProgram("notification_service_stand_in");
    const std::string module = e2e::BuiltProgram("desktop_notice_gio.so");
    if (!e2e::FileExists(service) || !e2e::FileExists(module)) GTEST_SKIP() << "built without GIO";

    dir_.UseDrive('C', platform::kDriveFixed);
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel"), "c/Launcher/Quorvel");
    dir_.CopyProgram(module, "c/Launcher/desktop_notice_gio.so");
    dir_.WriteDriveMap("c/Launcher/Drives.ini");

    // A session bus of the test's own: no service the host could start for
    // the name answers in the stand-in's place.
    const std::string socket = dir_ / "bus";
    const std::string config = dir_.Write(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=" + socket + "</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    address_ = "unix:path=" + socket;
    std::string error;
    bus_ = platform::StartProgram(*daemon, {"--config-file=" + config, "--nofork", "--nopidfile"},
                                  dir_.path(), &error);
    ASSERT_TRUE(bus_) << error;
    ASSERT_TRUE(e2e::WaitUntil([&] { return std::filesystem::exists(socket); }, 20000)) << "the bus did not start";
    record_ = dir_ / "notices";
    service_ =
        platform::StartProgram(service, {record_}, dir_.path(), &error, {"DBUS_SESSION_BUS_ADDRESS=" + address_});
    ASSERT_TRUE(service_) << error;
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(record_ + ".ready"); }, 20000))
        << "the stand-in did not take the name";
  }

  void TearDown() override {
    for (std::optional<platform::Process>* p : {&service_, &bus_}) {
      if (*p && platform::KillForTest(static_cast<int>((*p)->pid()))) (*p)->Wait();
    }
  }

  // A run from a desktop entry: no terminal, a display named.
  e2e::RunResult Launch(const std::string& db, bool error_to_terminal = false) {
    e2e::RunOptions options;
    options.args = {"db=" + db, "id=1"};
    options.set_env = {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"WAYLAND_DISPLAY", "no-such-display"}};
    options.unset_env = {"DISPLAY"};
    // Under the sanitizers: what the bus library keeps until the end is no leak.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    options.set_env["LSAN_OPTIONS"] = std::string("suppressions=") + SOURCE_DIR + "/tests/desktop/lsan.supp" +
                                      (lsan && *lsan ? std::string(":") + lsan : "");
    options.folder = dir_.path();
    options.error_to_terminal = error_to_terminal;
    return e2e::Run(quorvel_, options);
  }

  e2e::TempFolder dir_;
  std::string quorvel_;
  std::string address_;
  std::string record_;
  std::optional<platform::Process> bus_;
  std::optional<platform::Process> service_;
};

// Runs whose notice is not wanted come first: had one been sent, it would
// reach the service before the last one.
TEST_F(DesktopNoticeE2eTest, AFailureFromTheDesktopIsNotifiedOnceWithItsLineAndLog) {
  dir_.Write("c/Launcher/Vantorra.ini", "[Quorvel]\r\nDesktopNotifications=0\r\n");
  e2e::RunResult off = Launch("TurnedOff");
  EXPECT_EQ(off.exit_code, 1) << off.err;
  dir_.Write("c/Launcher/Vantorra.ini", "");

  e2e::RunResult at_terminal = Launch("AtATerminal", true);
  if (!at_terminal.no_terminal) {
    EXPECT_EQ(at_terminal.exit_code, 1) << at_terminal.err;
  }

  e2e::RunResult r = Launch("Missing");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string line = "Database: [C:\\Launcher\\Missing\\Missing.mdb] not found";
  EXPECT_NE(r.err.find(line), std::string::npos) << "standard error keeps its line too: " << r.err;

  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::RecordedFields(record_).size() >= 3; }, 20000)) << "no notice came";
  EXPECT_EQ(e2e::RecordedFields(record_),
            (std::vector<std::string>{"Quorvel", "Quorvel",
                                      line + "\nThe run log is " + (dir_ / "c/Launcher/Quorvel.log")}));
}

}  // namespace
