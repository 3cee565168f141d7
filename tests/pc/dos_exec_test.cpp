#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/host_program_group.h"
#include "raw_machine.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;
using testing::TestMachineOptions;

class DosExec : public ::testing::Test {
 protected:
  // The environment has to be settled before tm is built, so it passes through the static Options,
  // which needs no finished object.
  explicit DosExec(std::vector<std::string> environment = {"GREETING=hi there"})
      : tm(Options(std::move(environment))) {}

  static TestMachineOptions Options(std::vector<std::string> environment) {
    TestMachineOptions options;
    options.environment = std::move(environment);
    return options;
  }

  // A host executable under a DOS name.
  void Program(const std::string& relative, const std::string& body, bool executable = true) {
    // The permissions replace those the host gave the file. Without the execute right the script
    // stays readable, which sets apart "cannot run" from "cannot find".
    tm.drive_c().WriteFile(relative, body);
    fs::permissions(
        tm.drive_c().path() / relative,
        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }

  bool ScreenHas(const std::string& text) { return tm.Screen().find(text) != std::string::npos; }

  // A script that starts a sleep in the background, writes its own pid and the sleep's into
  // PIDS.TXT (which appears whole) and goes on with `rest`.
  void ProgramLeavingASleep(const std::string& relative, const std::string& rest) {
    Program(relative,
            "#!/bin/sh\nsleep 30 &\necho \"$$ $!\" > PIDS.NEW\nmv PIDS.NEW PIDS.TXT\n" + rest);
  }
  // The pids that script wrote; zeros before it did.
  std::pair<pid_t, pid_t> ScriptAndSleepPids() {
    std::istringstream pids(tm.drive_c().ReadFile("PIDS.TXT"));
    pid_t script = 0;
    pid_t sleeper = 0;
    pids >> script >> sleeper;
    return {script, sleeper};
  }

  TestMachine tm;
  DosKernel& dos = tm.machine().kernel();
};

TEST_F(DosExec, TheBuiltInProcessorRunsAProgramAndShowsItsOutput) {
  Program("HELLO.COM",
          "#!/bin/sh\n"
          "echo \"hello $1 $2\"\n"
          "echo \"greeting: $GREETING\"\n"
          "echo oops >&2\n"
          "if read line; then echo \"input: $line\"; else echo no input; fi\n"
          "exit 3\n");
  // The cursor counts rows from 0 and Row from 1, so output that starts at cursor row 4 is read
  // back as Row(5). Four lines later the cursor stands on row 8, one below Row(8).
  tm.machine().video().SetCursorPosition(4, 0);
  // The tail is split at blanks, so the script gets "big" and "world" as two words however many
  // blanks part them. Its input is empty, so its read fails at once.
  ASSERT_TRUE(dos.Exec("C:\\COMMAND.COM", "/C hello big   world\r").ok());
  EXPECT_EQ(tm.Row(5), "hello big world");
  EXPECT_EQ(tm.Row(6), "greeting: hi there");
  EXPECT_EQ(tm.Row(7), "oops");
  EXPECT_EQ(tm.Row(8), "no input");
  EXPECT_EQ(dos.LastExitStatus(), 3);
  EXPECT_EQ(tm.machine().video().CursorPosition().row, 8);
  EXPECT_EQ(tm.machine().video().CursorPosition().column, 0);
}

TEST_F(DosExec, TheProgramRunsInTheCurrentDirectory) {
  Program("BIN/WHERE.COM", "#!/bin/sh\n[ -f MARKER.TXT ] && echo marker here\n");
  tm.drive_c().WriteFile("WORK/MARKER.TXT", "");
  ASSERT_TRUE(dos.ChangeDirectory("\\WORK").ok());
  // The script looks for MARKER.TXT by a relative name, so it finds it only if it runs in WORK and
  // not in BIN, where it lies.
  ASSERT_TRUE(dos.Exec("\\COMMAND.COM", "/c \\bin\\where\r").ok());
  EXPECT_TRUE(ScreenHas("marker here"));
  EXPECT_EQ(dos.LastExitStatus(), 0);
}

TEST_F(DosExec, WithoutAnExtensionComThenExeThenBatAreTried) {
  Program("ONLY.BAT", "#!/bin/sh\necho bat ran\n");
  Program("BOTH.EXE", "#!/bin/sh\necho exe ran\n");
  Program("BOTH.COM", "#!/bin/sh\necho com ran\n");
  ASSERT_TRUE(dos.Exec("COMMAND.COM", "/C ONLY\r").ok());
  // Both BOTH.COM and BOTH.EXE exist: the bare name picks the first, and the written extension in
  // the next call picks the other.
  ASSERT_TRUE(dos.Exec("COMMAND.COM", "/C BOTH\r").ok());
  ASSERT_TRUE(dos.Exec("COMMAND.COM", "/C BOTH.EXE\r").ok());
  EXPECT_TRUE(ScreenHas("bat ran\ncom ran\nexe ran\n")) << tm.Screen();
}

TEST_F(DosExec, ProgramsThatCannotRun) {
  Program("PLAIN.COM", "#!/bin/sh\necho never\n", false);
  // May be executed but is neither a script with an interpreter line nor a program the host can
  // load.
  Program("TEXT.COM", "just some text\n");
  // The built-in processor started: it reports a command it cannot find or run itself, and
  // returns.
  const struct {
    const char* tail;
    const char* message;
  } cases[] = {
      {"/C MISSING\r", "Bad command or file name"},
      {"/C PLAIN\r", "Access denied"},  // not executable
      {"/C TEXT.COM\r", "Error in EXE file"},
  };
  uint8_t row = 4;
  for (const auto& c : cases) {
    tm.machine().video().SetCursorPosition(row, 0);
    EXPECT_TRUE(dos.Exec("COMMAND.COM", c.tail).ok()) << c.tail;
    // The increment does two jobs: it turns the cursor's row into the number Row expects, and it
    // moves the next case one line down.
    EXPECT_EQ(tm.Row(++row), c.message) << c.tail;
    EXPECT_EQ(dos.LastExitStatus(), 1) << c.tail;
  }
  // A processor that does not start is the caller's failure.
  EXPECT_EQ(dos.Exec("C:\\OTHER.COM", "/C PLAIN\r").error(), DosError::kFileNotFound);
  // Run directly, with no processor between, the same file gives an error code to the caller and
  // not a message on the screen.
  EXPECT_EQ(dos.Exec("C:\\PLAIN.COM", "/C MISSING\r").error(), DosError::kAccessDenied);
  EXPECT_FALSE(ScreenHas("never"));
}

TEST_F(DosExec, AnExistingProcessorFileIsRunWithTheTailsWords) {
  Program("SHELL.COM", "#!/bin/sh\necho \"args: $*\"\n");
  ASSERT_TRUE(dos.Exec("C:\\SHELL.COM", "/C CLOCK  /SET\r").ok());
  EXPECT_TRUE(ScreenHas("args: /C CLOCK /SET"));
  Program("COMMAND.COM", "#!/bin/sh\necho real processor\n");
  // The built-in processor would answer MISSING with an error, so the script's own line shows that
  // the file on the drive took its place.
  ASSERT_TRUE(dos.Exec("C:\\COMMAND.COM", "/C MISSING\r").ok());
  EXPECT_TRUE(ScreenHas("real processor"));
}

TEST_F(DosExec, DirectConsoleOutputGoesThroughTheTeletype) {
  tm.machine().video().SetCursorPosition(2, 0);
  // The carriage return and line feed must act as controls: B lands at the start of the next row.
  for (char c : std::string("A\r\nB")) dos.DirectConsoleOutput(static_cast<uint8_t>(c));
  EXPECT_EQ(tm.Row(3), "A");
  EXPECT_EQ(tm.Row(4), "B");
}

TEST_F(DosExec, ARunEndsWithTheProgramNotWithWhatItLeftRunning) {
  // The script ends at once and leaves a sleep behind that holds the output pipe open; what the
  // script wrote shows, and the sleep runs on in the script's own process group.
  ProgramLeavingASleep("CARD.BAT", "echo card done\n");
  ASSERT_TRUE(dos.Exec("COMMAND.COM", "/C CARD\r").ok());
  EXPECT_TRUE(ScreenHas("card done")) << tm.Screen();
  EXPECT_EQ(dos.LastExitStatus(), 0);
  const auto [card, sleeper] = ScriptAndSleepPids();
  ASSERT_GT(card, 0);
  ASSERT_GT(sleeper, 0);
  EXPECT_EQ(kill(sleeper, 0), 0) << "the run waited for the program's leftover";
  EXPECT_EQ(getpgid(sleeper), card);
  kill(-card, SIGKILL);
}

TEST_F(DosExec, AProgramIsHandedOnlyItsInputOutputAndErrorDescriptors) {
  // A descriptor of this process opened without close-on-exec still stays out of the program.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  Program("FDS.BAT", "#!/bin/sh\nexec /bin/sh -c 'ls /proc/$$/fd; :'\n");
  ASSERT_TRUE(dos.Exec("COMMAND.COM", "/C FDS\r").ok());
  close(leaked);
  EXPECT_EQ(tm.Row(1), "0");
  EXPECT_EQ(tm.Row(2), "1");
  EXPECT_EQ(tm.Row(3), "2");
  EXPECT_EQ(tm.Row(4), "");
}

TEST_F(DosExec, AnEndAskedForWhileTheProgramRunsEndsItsWholeGroup) {
  // As a TERM to the recorder does: the program and what it started are ended, and the run
  // returns. (In a process of its own: the request holds for the rest of the process.)
  ProgramLeavingASleep("STUCK.BAT", "wait\n");
  const auto run = [&] {
    std::thread asker([&] {
      while (!tm.drive_c().Exists("PIDS.TXT")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EndRunningProgramGroup();
    });
    const bool ran = dos.Exec("COMMAND.COM", "/C STUCK\r").ok();
    asker.join();
    if (!ran || dos.LastExitStatus() != 128 + SIGTERM) {
      std::fprintf(stderr, "not ended by TERM\n");
      std::_Exit(1);
    }
    const pid_t sleeper = ScriptAndSleepPids().second;
    // The sleep, no child of this process, is gone once init has reaped it.
    for (int i = 0; i < 500 && kill(sleeper, 0) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (sleeper <= 0 || kill(sleeper, 0) == 0) {
      std::fprintf(stderr, "the sleep it started runs on\n");
      kill(sleeper, SIGKILL);
      std::_Exit(1);
    }
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Notes the screen each time it is sent on, as a real terminal sends what it holds when the
// program waits.
class PresentingTerminal : public testing::RawTerminal {
 public:
  using RawTerminal::RawTerminal;
  // Copies the screen's characters before handing the wait on to the base class. No frame exists
  // until one has been shown, hence the check. Rows are joined without breaks, which does no harm
  // to a search within one line.
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override {
    if (last_frame) {
      std::string text;
      for (const Cell& cell : last_frame->cells) text += static_cast<char>(cell.character);
      sent.push_back(text);
    }
    RawTerminal::WaitUntil(deadline, kind);
  }
  std::vector<std::string> sent;
};

// The pause between the two lines gives the machine time to show the first alone. If output were
// collected until the program ended, no noted screen would hold one line without the other.
TEST(DosExecScreen, WhatAProgramWritesIsSentOnWhileItRuns) {
  testing::TempDir drive;
  host::VirtualClock clock(DosDateTime{2026, 12, 22, 9, 5, 33, 0});
  host::MemoryClockStore store;
  PresentingTerminal terminal(clock);
  DosConfig config;
  config.drives['C'] = drive.path();
  // Built directly because the test needs its own terminal in place of the one TestMachine brings.
  Machine machine({}, terminal, clock, store, config);
  drive.WriteFile("CARD.COM", "#!/bin/sh\necho first-line\nsleep 0.3\necho second-line\n");
  fs::permissions(drive.path() / "CARD.COM", fs::perms::owner_all);
  ASSERT_TRUE(machine.kernel().Exec("C:\\CARD.COM", "\r").ok());
  bool first_alone = false;
  for (const std::string& screen : terminal.sent) {
    if (screen.find("first-line") != std::string::npos &&
        screen.find("second-line") == std::string::npos) {
      first_alone = true;
    }
  }
  EXPECT_TRUE(first_alone) << "the first line was sent only with the second";
}

}  // namespace
}  // namespace quillbex::pc
