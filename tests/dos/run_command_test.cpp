/*
 * Runs RunCommand against a test machine whose drive C holds a small shell script as HELLO.COM,
 * and judges it by the text left on the screen and by the error number raised. The base fixture
 * writes the script and installs the console before each test, then uninstalls it afterwards. A
 * derived fixture swaps in an environment that names a command processor which is not there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "dos/dos_test_support.h"
#include "dos/system_values.h"
#include "support/test_machine.h"

namespace quillbex::dos {
namespace {

using console::err::kIllegalCall;
using testing::TestMachine;
using testing::TestMachineOptions;

class RunCommandTest : public ::testing::Test {
 protected:
  explicit RunCommandTest(TestMachineOptions options = {}) : test_(std::move(options)) {}

  void SetUp() override {
    test_.drive_c().WriteFile("HELLO.COM", "#!/bin/sh\necho \"Hello from C, $1\"\n");
    std::filesystem::permissions(test_.drive_c().path() / "HELLO.COM",
                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    console_.Install();
  }
  void TearDown() override { console_.Uninstall(); }

  bool OnScreen(const std::string& text) { return test_.Screen().find(text) != std::string::npos; }

  TestMachine test_;
  // Built from test_, so it must stay declared after it: members are constructed in order of
  // declaration.
  console::Console console_{test_.machine()};
};

TEST_F(RunCommandTest, RunsTheCommandThroughTheBuiltInProcessor) {
  RunCommand(console_, "HELLO world");
  EXPECT_TRUE(OnScreen("Hello from C, world")) << test_.Screen();
  RunCommand(console_, "hello again");  // the console is in working order again
  EXPECT_TRUE(OnScreen("Hello from C, again")) << test_.Screen();
}

TEST_F(RunCommandTest, CommandsOver124BytesAreRefused) {
  // Nine characters plus 115 blanks make 124 bytes, the longest command accepted. One more blank
  // makes 125, which must raise the error without the script printing anything.
  const std::string padded = "HELLO 124" + std::string(115, ' ');
  ASSERT_EQ(padded.size(), 124u);
  RunCommand(console_, Text(padded));
  EXPECT_TRUE(OnScreen("Hello from C, 124"));
  const std::string longer = "HELLO 125" + std::string(116, ' ');
  EXPECT_EQ(ErrorNumber([&] { RunCommand(console_, Text(longer)); }), kIllegalCall);
  EXPECT_FALSE(OnScreen("Hello from C, 125"));
}

class MissingProcessorTest : public RunCommandTest {
 protected:
  // Options() is static because it runs before the base class is constructed, when no member can
  // be used yet.
  MissingProcessorTest() : RunCommandTest(Options()) {}
  static TestMachineOptions Options() {
    TestMachineOptions options;
    options.environment = {"COMSPEC=C:\\NONE\\SHELL.COM"};
    return options;
  }
};

TEST_F(MissingProcessorTest, AProcessorThatCannotBeStartedIsError5) {
  EXPECT_EQ(ErrorNumber([&] { RunCommand(console_, "HELLO"); }), kIllegalCall);
  EXPECT_FALSE(OnScreen("Hello from C"));
}

}  // namespace
}  // namespace quillbex::dos
