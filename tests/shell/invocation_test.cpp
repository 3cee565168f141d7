/*
 * Checks both halves of handing a call on to the real shell: ParseInvocation reads the words the
 * gate was called with, and ShellArguments builds the shell's own words from the result and the
 * shell's path. Forms outside the accepted few must end in a GateError.
 */
#include "shell/invocation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbex::shell {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Words = std::vector<std::string>;

// As sshd, login, su and sudo call a login shell, and the real shell's command line each gives.
TEST(Invocation, TheRealShellIsCalledAsTheGateWas) {
  const struct {
    Words gate;
    Words shell;
  } cases[] = {
      {{"-quillbex-shell"}, {"-bash"}},  // login, sshd, su -
      {{"quillbex-shell"}, {"bash"}},
      {{"quillbex-shell", "-l"}, {"bash", "-l"}},
      {{"quillbex-shell", "--login"}, {"bash", "-l"}},
      {{"quillbex-shell", "-c", "id -u"}, {"bash", "-c", "id -u"}},  // ssh host cmd
      {{"-quillbex-shell", "-c", "ls"}, {"-bash", "-c", "ls"}},      // sudo -i ls
      {{"quillbex-shell", "-l", "-c", "echo $0 $1", "name", "a b", "-c"},
       {"bash", "-l", "-c", "echo $0 $1", "name", "a b", "-c"}},
      {{"quillbex-shell", "-c", ""}, {"bash", "-c", ""}},
  };
  // The first word is the last part of the shell's path, with the gate's leading dash kept:
  // "/bin/bash" gives "-bash" for a login. Words after the command pass unchanged, even a second
  // "-c".
  for (const auto& c : cases) {
    EXPECT_THAT(ShellArguments("/bin/bash", ParseInvocation(c.gate)), ElementsAreArray(c.shell))
        << c.gate.back();
  }
}

TEST(Invocation, AnyOtherFormIsRefused) {
  const struct {
    Words gate;
    const char* error;
  } cases[] = {
      {{}, "without a program name"},
      {{"quillbex-shell", "-c"}, "-c takes a command"},
      {{"quillbex-shell", "-i"}, "not '-i'"},
      {{"quillbex-shell", "script.sh"}, "not 'script.sh'"},
      {{"quillbex-shell", "-lc", "id"}, "not '-lc'"},
      {{"quillbex-shell", "--rcfile", "x"}, "not '--rcfile'"},
  };
  for (const auto& c : cases) {
    try {
      ParseInvocation(c.gate);
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.error;
    } catch (const GateError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.error));
    }
  }
}

}  // namespace
}  // namespace quillbex::shell
