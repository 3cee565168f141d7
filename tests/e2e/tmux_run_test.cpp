// The built program in a real terminal: tmux runs it in an 80x25 pane, send-keys types and
// capture-pane reads the screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/tmux_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Starts `pane_command` in an 80x25 pane and waits for the first-name prompt; with
// `record_to`, what the pane is sent goes into that file as well.
void StartAtThePrompt(const TmuxServer& tmux, const std::string& pane_command,
                      const std::string& record_to = "") {
  ASSERT_EQ(
      RunShell(tmux.Tmux("new-session -d -x 80 -y 25 -s main " + Quote(pane_command))).exit_status,
      0);
  if (!record_to.empty()) {
    ASSERT_EQ(RunShell(tmux.Tmux("pipe-pane -o -t main " + Quote("cat > " + Quote(record_to))))
                  .exit_status,
              0);
  }
  std::string screen;
  ASSERT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return screen.find("First Name ( 15  char. max.)") != std::string::npos;
  })) << screen;
}

TEST(RealTerminal, TypesAtThePromptsAndATermSignalEndsItWithTheTerminalRestored) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  TmuxServer tmux;
  const std::string exit_file = (box.home().path() / "exit.txt").string();
  const std::string stty_file = (box.home().path() / "stty.txt").string();
  // The pane's shell shows a line of its own first; the program takes the alternate screen, so
  // that line is back when it ends.
  const std::string pane_command = "echo BEFORE-THE-PROGRAM; " + box.Command("/q") +
                                   "; echo EXIT=$? > " + Quote(exit_file) + "; stty -a > " +
                                   Quote(stty_file) + "; sleep 60";
  ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(tmux, pane_command));
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 1), "First Name ( 15  char. max.)");
  EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_y},#{cursor_x}"), "1 0,29\n");

  RunShell(tmux.Tmux("send-keys -t main John Enter"));
  ASSERT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return screen.find("Last Name ( 20  char. max.)") != std::string::npos;
  })) << screen;
  EXPECT_EQ(Row(screen, 1), "First Name ( 15  char. max.) John");

  // Backspace (DEL from the terminal), the arrows and Insert as a PC keyboard has them.
  RunShell(tmux.Tmux("send-keys -t main Smtih BSpace BSpace BSpace ith Left Left Insert X"));
  ASSERT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return Row(screen, 2) == "Last Name ( 20  char. max.) SmiXth";
  })) << screen;

  const pid_t program = tmux.ProgramPid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(Eventually([&] { return box.home().ReadFile("stty.txt").size() > 0; }));
  EXPECT_EQ(box.home().ReadFile("exit.txt"), "EXIT=143\n");
  const std::string modes = box.home().ReadFile("stty.txt");
  EXPECT_THAT(modes, HasSubstr(" icanon"));
  EXPECT_THAT(modes, Not(HasSubstr("-icanon")));
  EXPECT_THAT(modes, Not(HasSubstr("-echo ")));
  EXPECT_THAT(modes, HasSubstr("isig"));
  EXPECT_THAT(modes, Not(HasSubstr("-isig")));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0\n");
  screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 1), "BEFORE-THE-PROGRAM");
  EXPECT_THAT(screen, Not(HasSubstr("First Name")));
}

TEST(RealTerminal, TheTitleWindowShowsInColourAndInMonochrome) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* tail;
    std::vector<std::string> colours;  // SGR parameters in force at the title, as tmux has them
  };
  // Colour: the title blinks in bright cyan (96) on brown (43); /M: blinking bright white (97)
  // on black (40).
  for (const Case& c : {Case{"", {"96", "43"}}, Case{"/m", {"97", "40"}}}) {
    SCOPED_TRACE(c.tail);
    Sandbox box;
    TmuxServer tmux;
    ASSERT_EQ(RunShell(tmux.Tmux("new-session -d -x 80 -y 25 -s main " +
                                 Quote(box.Command(c.tail) + "; sleep 60")))
                  .exit_status,
              0);
    std::string screen;
    ASSERT_TRUE(Eventually([&] {
      screen = tmux.Capture();
      return Row(screen, 12).find("The Quillbex Version 6.1") != std::string::npos;
    })) << screen;
    EXPECT_EQ(
        Row(screen, 10), std::string(22, ' ') + "\u2553" + [] {
          std::string line;
          for (int i = 0; i < 36; ++i) line += "\u2500";
          return line;
        }() + "\u2556");
    EXPECT_EQ(Row(screen, 16), std::string(29, ' ') + "Copyright Quillbex Team.");
    const std::string coloured = RunShell(tmux.Tmux("capture-pane -p -e -t main")).out;
    const std::string title_row = Row(coloured, 12);
    const size_t title = title_row.find("The Quillbex");
    ASSERT_NE(title, std::string::npos);
    // tmux sends only what changes along the row; the blink begins after the frame's side.
    const std::string sgr = title_row.substr(0, title);
    for (const std::string& colour : c.colours) {
      EXPECT_NE(sgr.find("\x1b[" + colour + "m"), std::string::npos)
          << colour << " in " << ::testing::PrintToString(sgr);
    }
    EXPECT_NE(sgr.substr(sgr.rfind("\u2551")).find("\x1b[5m"), std::string::npos)
        << ::testing::PrintToString(sgr);
    kill(tmux.ProgramPid(), SIGTERM);
  }
}

TEST(RealTerminal, TheGrowingWindowSendsEachDrawingAndOnlyWhatChanged) {
  if (RunShell("command -v script").exit_status != 0) GTEST_SKIP() << "script is not installed";
  // Everything the terminal gets in the program's first second (its start, the DOS prompt,
  // the grey screen, the six drawings and the two lines) on an 80x25 pseudo-terminal. Each
  // drawing frames a wider window, so its top-left corner is sent at a new place every time;
  // a monochrome card, whose writes never wait for the retrace, must send all six too.
  for (const char* adapter : {"vga", "mda"}) {
    SCOPED_TRACE(adapter);
    Sandbox box;
    const std::string log = (box.home().path() / "typescript").string();
    // --foreground keeps the program in the terminal's foreground group whether or not the
    // shell runs timeout in a process of its own; in a group of timeout's own the program
    // would be stopped by SIGTTOU as soon as it sets the terminal's modes, and never end.
    const std::string inner = "stty rows 25 cols 80; timeout --foreground -s TERM 1 " +
                              box.Command(std::string("--adapter ") + adapter);
    const CommandResult result = RunShell("TERM=xterm-256color script -q -e -c " + Quote(inner) +
                                          " " + Quote(log) + " </dev/null >/dev/null");
    EXPECT_EQ(result.exit_status, 124) << result.err;  // timeout ended it
    const std::string sent = box.home().ReadFile("typescript");
    EXPECT_NE(sent.find("Copyright Quillbex Team."), std::string::npos);
    EXPECT_LE(sent.size(), 8192u);
    size_t corners = 0;
    for (size_t at = sent.find("\u2553"); at != std::string::npos;
         at = sent.find("\u2553", at + 1)) {
      ++corners;
    }
    EXPECT_EQ(corners, 6u);
  }
}

TEST(RealTerminal, PastedTextArrivesWholeAtAPrompt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  TmuxServer tmux;
  ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(tmux, box.Command("/q") + "; sleep 60"));
  // Far more than the 15 keys the type-ahead holds, all at once: none may be lost.
  const std::string pasted = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  RunShell(tmux.Tmux("send-keys -t main -l " + Quote(pasted)));
  std::string screen;
  EXPECT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return Row(screen, 1) == "First Name ( 15  char. max.) " + pasted;
  })) << screen;
}

TEST(RealTerminal, TheEditingKeysWorkWhateverTermNamesTheTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // tmux sends Home and End as ESC [ 1 ~ and ESC [ 4 ~ and Ctrl+Left as ESC [ 1 ; 5 D, bytes
  // that these descriptions give to no key or to others (vt100 has no Home, End or Delete,
  // xterm's Home is ESC O H, xterm-mono calls them Find and Select): each still edits the line
  // instead of typing "1~" into the name.
  for (const char* term : {"vt100", "xterm-256color", "xterm-mono"}) {
    SCOPED_TRACE(term);
    Sandbox box;
    TmuxServer tmux;
    ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(
        tmux, std::string("export TERM=") + term + "; " + box.Command("/q") + "; sleep 60"));
    tmux.SendKeys("abc Home X End Y C-Left Z Home Right Insert Q DC");
    std::string screen;
    EXPECT_TRUE(Eventually([&] {
      screen = tmux.Capture();
      return Row(screen, 1) == "First Name ( 15  char. max.) ZQcY";
    })) << screen;
    kill(tmux.ProgramPid(), SIGTERM);
  }
}

// The resident memory of process `pid` in kB, or 0 when it cannot be read.
long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST(RealTerminal, AFloodOfTypingAtTheLockOutCostsNoMemoryAndAResizeStillRedraws) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  box.drive().WriteFile("LOGDATA/ACC.ESS", protect::ProtectLine("Mary Jones") + "\r\n");
  TmuxServer tmux;
  // An AT-class machine keeps its keyboard at the lock-out: its type-ahead fills and every
  // further key waits.
  ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(tmux, box.Command("--machine at /q") + "; sleep 60"));
  tmux.SendKeys("John Enter Smith Enter");
  std::string screen;
  ASSERT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return Row(screen, 4) == "Too bad........";
  })) << screen;
  const pid_t program = tmux.ProgramPid();
  ASSERT_GT(program, 0);
  const long before = ResidentKilobytes(program);
  ASSERT_GT(before, 0);
  // Two million keys pasted: those the program has not taken stay in the terminal rather than
  // in its memory (kept whole, they took over 100 MB).
  const std::string flood = box.WriteHomeFile("flood.txt", std::string(2'000'000, 'a'));
  ASSERT_EQ(RunShell(tmux.Tmux("load-buffer " + Quote(flood))).exit_status, 0);
  ASSERT_EQ(RunShell(tmux.Tmux("paste-buffer -t main")).exit_status, 0);
  long most = before;
  for (int i = 0; i < 20; ++i) {
    most = std::max(most, ResidentKilobytes(program));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LT(most - before, 16 * 1024) << "kB before " << before;
  // With its keys left waiting, the program still follows the terminal's size.
  ASSERT_EQ(RunShell(tmux.Tmux("resize-window -t main -x 70 -y 20")).exit_status, 0);
  EXPECT_TRUE(Eventually([&] {
    screen = tmux.Capture();
    return Row(screen, 20).find("Terminal is 70x20") == 0;
  })) << screen;
  EXPECT_EQ(Row(screen, 4), "Too bad........");
  kill(program, SIGTERM);
}

// tmux's own default TERM is "screen", whose description says nothing of erasing in the
// background colour: inside tmux the program knows better.
TEST(RealTerminal, TheFirstScreenUnderTmuxClearsItsBlanksRatherThanWritingThem) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    Sandbox box;
    TmuxServer tmux;
    const std::string sent = (box.home().path() / "sent.bin").string();
    // Two whole screens of coloured blanks (the notice, then the prompt on brown) come before
    // the prompt; written blank by blank they alone would take 4,000 bytes.
    // (The pane's shell sleeps first, so that the recording starts before the program writes.)
    ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(
        tmux,
        std::string("sleep 0.5; export TERM=") + term + "; " + box.Command("/q") + "; sleep 60",
        sent));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t bytes = box.home().ReadFile("sent.bin").size();
    EXPECT_GT(bytes, 100u);
    EXPECT_LT(bytes, 1536u);
  }
}

// A run that cannot be set up is refused with a usage error, before the screen is taken.
TEST(RealTerminal, ARunThatCannotBeSetUpIsRefused) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    std::string (*command)(const Sandbox& box);
    const char* message;
  };
  std::vector<Case> cases = {
      {"a terminal without the screen's abilities",
       [](const Sandbox& box) { return "export TERM=dumb; " + box.Command("/q"); },
       "the terminal (TERM=dumb) cannot show the screen"},
  };
  // Nowhere to keep the DOS clock's offset that the run may set: no HOME and an account
  // without a passwd entry, which only root can take on.
  constexpr uid_t kAccountWithoutEntry = 54321;
  if (geteuid() == 0 && getpwuid(kAccountWithoutEntry) == nullptr) {
    cases.push_back({"an account without a home",
                     [](const Sandbox& box) {
                       return box.Environment() +
                              " setpriv --reuid=" + std::to_string(kAccountWithoutEntry) +
                              " --regid=" + std::to_string(kAccountWithoutEntry) +
                              " --clear-groups env -u HOME -u XDG_STATE_HOME " +
                              Quote(QUILLBEX_BINARY) + " --drive " +
                              Quote("C=" + box.drive().path().string()) + " /q";
                     },
                     "cannot tell the home directory"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    TmuxServer tmux;
    const std::string err_file = (box.home().path() / "err.txt").string();
    const std::string exit_file = (box.home().path() / "exit.txt").string();
    const std::string pane_command = c.command(box) + " 2> " + Quote(err_file) +
                                     "; echo EXIT=$? > " + Quote(exit_file) + "; sleep 60";
    ASSERT_EQ(RunShell(tmux.Tmux("new-session -d -x 80 -y 25 -s main " + Quote(pane_command)))
                  .exit_status,
              0);
    ASSERT_TRUE(Eventually([&] { return box.home().ReadFile("exit.txt").size() > 0; }));
    EXPECT_EQ(box.home().ReadFile("exit.txt"), "EXIT=2\n");
    EXPECT_THAT(box.home().ReadFile("err.txt"), HasSubstr(c.message));
  }
}

// Runs the program under TERM `term` at a shell prompt in tmux, types John at the first
// prompt, ends the program with a TERM signal and gives the pane once the shell has gone on.
std::string PaneAfterATermSignal(const std::string& term, const std::string& tail) {
  Sandbox box;
  TmuxServer tmux;
  const std::string exit_file = (box.home().path() / "exit.txt").string();
  StartAtThePrompt(tmux, "export TERM=" + term + "; " + box.Command(tail) + "; echo EXIT=$? > " +
                             Quote(exit_file) + "; sleep 60");
  RunShell(tmux.Tmux("send-keys -t main John"));
  EXPECT_TRUE(Eventually([&] { return tmux.Capture().find("John") != std::string::npos; }));
  const pid_t program = tmux.ProgramPid();
  EXPECT_GT(program, 0);
  if (program > 0) {
    EXPECT_EQ(kill(program, SIGTERM), 0);
  }
  EXPECT_TRUE(Eventually([&] { return box.home().ReadFile("exit.txt").size() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // tmux takes in the last bytes
  return tmux.Capture();
}

TEST(RealTerminal, WithoutAnAlternateScreenNoNameIsLeftOnTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // The Linux console's description has no alternate screen: the screen is cleared at the
  // end, unless /N asks for its last picture to stay.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "/n" : "");
    const std::string screen = PaneAfterATermSignal("linux", keep ? "/q /n" : "/q");
    EXPECT_EQ(screen.find("First Name ( 15  char. max.) John") != std::string::npos, keep)
        << screen;
  }
}

TEST(RealTerminal, APaddedTerminalDescriptionLeavesNoPaddingOnTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // vt100's strings carry padding ($<5>); what the program writes itself at the end (the
  // cursor put below its last screen) must not show it as text.
  const std::string screen = PaneAfterATermSignal("vt100", "/q /n");
  EXPECT_THAT(screen, HasSubstr("John"));
  EXPECT_THAT(screen, Not(HasSubstr("$<")));
}

}  // namespace
}  // namespace quillbex::e2e

namespace quillbex::e2e {
namespace {

TEST(RealTerminal, WithNTheLastPictureStaysWhereLeavingTheAlternateScreenErases) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // These descriptions leave the alternate screen with an erase of the normal one first.
  for (const char* term : {"xterm-mono", "gnome-256color", "rxvt", "xterm-color", "xterm"}) {
    SCOPED_TRACE(term);
    if (RunShell(std::string("infocmp ") + term).exit_status != 0) {
      ADD_FAILURE() << "no description of " << term << " (scripts/setup.sh installs them)";
      continue;
    }
    const std::string screen = PaneAfterATermSignal(term, "/q /n");
    EXPECT_THAT(screen, HasSubstr("First Name ( 15  char. max.) John")) << screen;
  }
}

TEST(RealTerminal, AMissingCardProgramIsShownWhenPrintedAndToldAtTheEnd) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  TmuxServer tmux;
  box.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  const std::string sent = (box.home().path() / "sent.bin").string();
  const std::string err_file = (box.home().path() / "err.txt").string();
  const std::string exit_file = (box.home().path() / "exit.txt").string();
  // (The pane's shell sleeps first, so that the recording starts before the program writes.)
  ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(tmux,
                                           "sleep 0.5; " + box.Command("/q") + " 2> " +
                                               Quote(err_file) + "; echo EXIT=$? > " +
                                               Quote(exit_file) + "; sleep 60",
                                           sent));
  const pid_t program = tmux.ProgramPid();
  ASSERT_GT(program, 0);
  EXPECT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(Eventually([&] { return box.home().ReadFile("exit.txt").size() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // tmux takes in the last bytes
  const std::string bytes = box.home().ReadFile("sent.bin");
  EXPECT_THAT(bytes, HasSubstr("C:\\CARD.BAT does not exist."));
  EXPECT_THAT(bytes, HasSubstr("Assuming a self-setting card."));
  EXPECT_EQ(box.home().ReadFile("err.txt"),
            "quillbex: warning: the card program \"C:\\CARD.BAT\" does not exist; a "
            "self-setting card was assumed\n");
}

TEST(RealTerminal, ACardProgramThatReadsTheTerminalIsEndedAndTheLogonGoesOn) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  TmuxServer tmux;
  // Outside the terminal's foreground group the read stops it.
  box.drive().WriteFile("CARD.BAT", "#!/bin/sh\nread line < /dev/tty\necho \"read $line\"\n");
  std::filesystem::permissions(box.drive().path() / "CARD.BAT", std::filesystem::perms::owner_all);
  box.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  ASSERT_NO_FATAL_FAILURE(StartAtThePrompt(tmux, box.Command("/q") + "; sleep 60"));
  const pid_t program = tmux.ProgramPid();
  if (program > 0) kill(program, SIGTERM);
}

TEST(RealTerminal, ATermSignalWhileTheCardProgramRunsEndsItAndWhatItStarted) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  TmuxServer tmux;
  box.drive().WriteFile("CARD.BAT",
                        "#!/bin/sh\nsleep 30 &\necho \"$$ $!\" > PIDS.NEW\nmv PIDS.NEW PIDS.TXT\n"
                        "echo card running\nwait\n");
  std::filesystem::permissions(box.drive().path() / "CARD.BAT", std::filesystem::perms::owner_all);
  box.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  const std::string exit_file = (box.home().path() / "exit.txt").string();
  ASSERT_EQ(RunShell(tmux.Tmux("new-session -d -x 80 -y 25 -s main " +
                               Quote(box.Command("/q") + "; echo EXIT=$? > " + Quote(exit_file) +
                                     "; sleep 60")))
                .exit_status,
            0);
  ASSERT_TRUE(Eventually([&] { return tmux.Capture().find("card running") != std::string::npos; }))
      << tmux.Capture();
  std::istringstream pids(box.drive().ReadFile("PIDS.TXT"));
  pid_t card = 0;
  pid_t sleeper = 0;
  ASSERT_TRUE(pids >> card >> sleeper);
  const pid_t program = tmux.ProgramPid();
  ASSERT_GT(program, 0);
  EXPECT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(Eventually([&] { return box.home().ReadFile("exit.txt").size() > 0; }));
  EXPECT_EQ(box.home().ReadFile("exit.txt"), "EXIT=143\n");
  EXPECT_TRUE(Eventually([&] { return kill(sleeper, 0) != 0 && kill(card, 0) != 0; }));
  kill(-card, SIGKILL);  // should the test fail, nothing is left behind
}

}  // namespace
}  // namespace quillbex::e2e
