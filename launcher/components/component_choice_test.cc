/*
 * Checks the choice of components from the ini setting to the object that results. The setting is
 * read from real files in a harness folder, while automation is replaced by a factory that records
 * each class asked for and answers as the test wishes. The last test looks at the product's
 * support component itself, comparing the calls it makes with a recorded log.
 */
#include "launcher/components/component_choice.h"

#include <gtest/gtest.h>

#include "launcher/components/launch_engine/emulator_engine.h"
#include "launcher/components/local_support_component.h"
#include "launcher/components/product_launch_engine.h"
#include "launcher/components/product_support_component.h"
#include "launcher/components/recording_automation_object.h"
#include "launcher/launcher_harness.h"
#include "launcher/runtime_error.h"

namespace launcher {
namespace {

TEST(ComponentChoice, SettingIsReadFromVantorraIni) {
  SKIP_WITHOUT_TEST_DRIVES();
  LauncherHarness h;
  using enum ComponentSource;
  // The cases share one folder, and a file written by one stays for the next. The case without a
  // file therefore has to come first.
  struct Case {
    const char* ini;  // nullptr: no file
    ComponentSource source;
    const char* error;
  } cases[] = {
      {nullptr, kProductWhereRegistered, ""},
      {"[Paths]\r\nTembrel=C:\\Temp\r\n", kProductWhereRegistered, ""},
      {"[Quorvel]\r\nComponents=own\r\n", kOwn, ""},
      {"[quorvel]\r\n components = OWN \r\n", kOwn, ""},
      {"[Quorvel]\r\nComponents=\"own\"\r\n", kOwn, ""},
      {"[Quorvel]\r\nComponents=product\r\n", kProductWhereRegistered, ""},
      {"[Quorvel]\r\nComponents=\r\n", kProductWhereRegistered, ""},
      {"[Quorvel]\r\nComponents=ours\r\n", kOwn,
       "Invalid procedure call or argument: [Quorvel] Components=ours in C:\\Tools\\Launcher\\Vantorra.ini "
       "(product or own)"},
  };
  for (const Case& c : cases) {
    if (c.ini) h.Write("Vantorra.ini", c.ini);
    // Both outcomes are checked in one place. A case that should fail but returns is caught by its
    // non-empty error text, and an unexpected exception by its description differing from the
    // empty one. For "ours" the source is never compared, since the call throws first.
    try {
      EXPECT_EQ(ComponentSetting(h.program_folder), c.source) << (c.ini ? c.ini : "no file");
      EXPECT_STREQ("", c.error);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), c.error);
      EXPECT_EQ(e.number(), kErrInvalidProcedureCall);
    }
  }
}

// Holds the record of classes asked for and the log shared by the objects created. Factories and
// objects point into the fixture, so they must not outlive it.
class ComponentChoiceTest : public ::testing::Test {
 protected:
  // Gives three answers: not registered, registered with an object, and registered with only a
  // failure status.
  AutomationFactory Factory(bool registered, bool created = true) {
    return [this, registered, created](const std::string& class_id) {
      asked_.push_back(class_id);
      platform::AutomationCreation c;
      c.registered = registered;
      if (registered && created) c.object = std::make_unique<RecordingAutomationObject>(&product_);
      if (registered && !created) c.status = static_cast<int32_t>(0x8007007E);
      return c;
    };
  }
  // The cast yields null for another type and for an empty pointer, so both count as no match.
  // Only Want has to be spelled out; Got is deduced.
  template <typename Want, typename Got>
  static bool Is(const std::unique_ptr<Got>& got) {
    return dynamic_cast<Want*>(got.get()) != nullptr;
  }

  RecordingAutomationObject::Log product_;
  std::vector<std::string> asked_;
};

TEST_F(ComponentChoiceTest, ProductsWhereRegisteredOursOtherwiseOrWhenSetToOwn) {
  using enum ComponentSource;
  EXPECT_TRUE(Is<ProductSupportComponent>(CreateSupportComponent(kProductWhereRegistered, Factory(true))));
  EXPECT_TRUE(Is<ProductLaunchEngine>(CreateChosenLaunchEngine(kProductWhereRegistered, "C:\\L\\", Factory(true))));
  // One lookup for each component, in the order of the calls above.
  EXPECT_EQ(asked_, (std::vector<std::string>{kSupportComponentClass, kLaunchEngineClass}));
  EXPECT_TRUE(Is<LocalSupportComponent>(CreateSupportComponent(kProductWhereRegistered, Factory(false))));
  EXPECT_TRUE(Is<EmulatorEngine>(CreateChosenLaunchEngine(kProductWhereRegistered, "C:\\L\\", Factory(false))));
  // The lookups that found nothing registered were recorded too, so the list is emptied before the
  // kOwn calls.
  asked_.clear();
  EXPECT_TRUE(Is<LocalSupportComponent>(CreateSupportComponent(kOwn, Factory(true))));
  EXPECT_TRUE(Is<EmulatorEngine>(CreateChosenLaunchEngine(kOwn, "C:\\L\\", Factory(true))));
  // The factory would have offered a registered product, so an empty list shows that kOwn does not
  // even ask.
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ComponentChoiceTest, RegisteredClassThatCannotBeCreatedIsAnError) {
  try {
    CreateChosenLaunchEngine(ComponentSource::kProductWhereRegistered, "C:\\L\\", Factory(true, false));
    // Without this the test would pass when nothing is thrown, for instance if our own engine were
    // used instead.
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrCannotCreateObject);
    EXPECT_EQ(e.description(), std::string("Cannot create object ") + kLaunchEngineClass + " (0x8007007E)");
  }
}

TEST(ProductSupportComponent, CallsEachOperationWithItsArgumentKinds) {
  // Declared before the component, whose automation object writes to it through a pointer, so it
  // is destroyed after it.
  RecordingAutomationObject::Log log;
  log.answers["GetText"].text = "Not here!";
  log.answers["ReadIniValue"].text = "D:\\Games";
  log.answers["FileExists"].truth = kTrue;
  ProductSupportComponent support(std::make_unique<RecordingAutomationObject>(&log));
  EXPECT_EQ(support.GetText("Error Messages", "Error_FileNotFound", "The file was not found!"), "Not here!");
  EXPECT_EQ(support.ReadIniValue("Games", "1", "", "C:\\Db\\Paths.ini"), "D:\\Games");
  support.DeleteFile("C:\\L\\Quorvel.log");
  EXPECT_EQ(support.FileExists("C:\\L\\Quorvel.log", 0, "Vantorra Launcher"), kTrue);
  // No answer was set for FolderExists, so this also shows that an untouched result reads as
  // kFalse.
  EXPECT_EQ(support.FolderExists("C:\\Games"), kFalse);
  // The log fixes order, values and argument kinds: the first two operations pass their strings as
  // bstr&, the others as bstr, and the number goes as i4. The empty default of ReadIniValue still
  // appears as an argument, so it is passed and not dropped.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{
                "GetText(bstr&:Error Messages,bstr&:Error_FileNotFound,bstr&:The file was not found!)",
                "ReadIniValue(bstr&:Games,bstr&:1,bstr&:,bstr&:C:\\Db\\Paths.ini)", "DeleteFile(bstr:C:\\L\\Quorvel.log)",
                "FileExists(bstr:C:\\L\\Quorvel.log,i4:0,bstr:Vantorra Launcher)", "FolderExists(bstr:C:\\Games)"}));
}

}  // namespace
}  // namespace launcher
