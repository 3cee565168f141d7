// The built program run headless: keys from a script on a virtual clock, the screen and the
// transcript written to files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Run hands this text to the shell as it stands, so it carries its own quotes around the space.
// The dates and times the tests expect follow from it, such as "Tue, Dec 22, 2026 at  9:05 AM" in
// the log.
constexpr const char* kClock = "--clock '2026-12-22 09:05:33'";
constexpr const char* kFirstPrompt = "First Name ( 15  char. max.)";
constexpr const char* kLastPrompt = "Last Name ( 20  char. max.)";
constexpr const char* kNotice = "LOGDIR.DAT doesn't exist. Assuming directory \\LOGDATA";

// The host's local date `days` days from today, as a transcript shows it (YYYY-MM-DD).
std::string HostDatePlus(int days_ahead) {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local calendar fields go in as they are and serve only for counting days, so no time zone
  // is applied a second time. tm_year counts from 1900 and tm_mon from 0: 126 and 11 stand for
  // December 2026.
  const sys_days today =
      year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                     day{static_cast<unsigned>(local.tm_mday)}};
  // Adding to a day count and converting back carries over months, years and leap days: 2026-12-22
  // plus 3650 days gives 2036-12-19.
  const year_month_day date{today + days{days_ahead}};
  char text[16];
  // A date with a four-digit year takes 10 characters and the closing null, which fits the 16
  // bytes.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// A card program on drive C:, named by \LOGDATA\CLOCKCAL.CRD, that sets the DOS clock by
// storing `offset` (milliseconds ahead of the host's clock) where the DOS clock keeps it.
void WriteClockCardProgram(const Sandbox& box, const std::string& offset) {
  // The offset is pasted into the script without quotes, so it must be plain digits. The space
  // before ">" is needed: "echo 0>" would redirect descriptor 0 instead of writing a 0.
  box.drive().WriteFile("SETCLOCK.BAT",
                        "#!/bin/sh\n"
                        "state=\"${XDG_STATE_HOME:-$HOME/.local/state}/quillbex\"\n"
                        "mkdir -p \"$state\" && echo " +
                            offset + " > \"$state/clock-offset\"\n");
  // "add" keeps the permissions the file already has. The default would replace them with execute
  // alone, and the shell has to read the script to run it.
  std::filesystem::permissions(box.drive().path() / "SETCLOCK.BAT",
                               std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  box.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\SETCLOCK.BAT\r\n");
}

// GoogleTest builds a new fixture for each test, so each starts with its own sandbox. Screen and
// Transcript read what the last run left in the sandbox's home, so they make sense only after a
// run that was given those output files.
class HeadlessRun : public ::testing::Test {
 protected:
  // Runs the program on the sandbox's drive with `keys` as the key script.
  CommandResult Run(const std::string& keys, const std::string& more = "") {
    const std::string script = box_.WriteHomeFile("keys.txt", keys);
    // `more` goes in last and unquoted so that the shell splits it into words: "--screen-format
    // cells /n" arrives as three arguments. The file paths are quoted because each must stay one
    // argument.
    return RunShell(box_.Command(std::string(kClock) + " --keys " + Quote(script) + " --screen " +
                                 Quote(Path("screen.txt")) + " --transcript " +
                                 Quote(Path("transcript.txt")) + " " + more));
  }
  // Names are taken relative to the sandbox's home on the host, not to the DOS drive.
  std::string Path(const std::string& name) const { return (box_.home().path() / name).string(); }
  std::string Screen() const { return box_.home().ReadFile("screen.txt"); }
  std::string Transcript() const { return box_.home().ReadFile("transcript.txt"); }

  Sandbox box_;
};

TEST_F(HeadlessRun, ScriptUsedUpAtTheFirstPromptEndsWithStatusThreeAndTheScreenWritten) {
  // With no keys at all, the first wait for a key already finds the script used up, which is what
  // status 3 reports here.
  const CommandResult result = Run("", "/q");
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_THAT(Screen(), StartsWith(std::string(kFirstPrompt) + "\n"));
  // The notice of the missing LOGDIR.DAT stood centred on row 20 during its pause; then the
  // program waited for the first name; the end entry closes the transcript.
  const std::string transcript = Transcript();
  EXPECT_THAT(transcript, StartsWith("=== pause 2026-12-22 09:05:33 cursor "));
  // The notice is 53 characters long, so centring it on 80 columns leaves (80 - 53) / 2, rounded
  // down to 13, blanks on the left.
  EXPECT_THAT(transcript, HasSubstr(std::string(19, '\n') + std::string(13, ' ') + kNotice + "\n"));
  // The prompt takes 28 columns and a blank follows it, so the cursor waits in column 30, counted
  // from 1. The clock reads one second more than at the start, since the pause came first.
  EXPECT_THAT(transcript, HasSubstr("=== key 2026-12-22 09:05:34 cursor 1,30\n" +
                                    std::string(kFirstPrompt) + "\n"));
  EXPECT_THAT(transcript, HasSubstr("=== end "));
  EXPECT_TRUE(box_.drive().Exists("LOGDATA"));  // the default data directory was made
}

TEST_F(HeadlessRun, NeverLoadsTheTerminalLibrary) {
  // The loader names each library it loads, also those loaded later on: libc proves that it
  // did, and ncursesw must not be among them.
  const std::string script = box_.WriteHomeFile("keys.txt", "");
  std::string command = box_.Command("--keys " + Quote(script) + " /q");
  // The insertion below relies on this prefix. It stops the test here if the sandbox builds its
  // command differently.
  ASSERT_THAT(command, StartsWith("env -i "));
  // "env -i" empties the environment, so a variable set in front of it would be lost. It has to
  // stand after the prefix, where env passes it on to the program. The loader writes its report to
  // standard error.
  command.insert(std::string("env -i ").size(), "LD_DEBUG=files ");
  const CommandResult result = RunShell(command);
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_THAT(result.err, HasSubstr("file=libc.so.6"));
  EXPECT_THAT(result.err, Not(HasSubstr("ncurses")));
}

TEST_F(HeadlessRun, RecordedLogonReachesTheLogAndEndsNormally) {
  const CommandResult result = Run("John<Enter>Smith<Enter>", "/q");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The names typed in mixed case are recorded in capitals. The hour is padded to two places,
  // hence the two blanks before 9:05.
  EXPECT_EQ(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"),
            "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM\r\n");
  EXPECT_THAT(Transcript(), HasSubstr("=== end "));
}

TEST_F(HeadlessRun, KeysFollowTheScriptIncludingEditingKeys) {
  // In "Jonh", Left steps back over the h, Bksp removes the n, Right passes the h again and the
  // new n makes "John". "Smiht" loses two letters and gains "th". No Enter follows, so the script
  // runs out with "Smith" still being edited, and the status is 3.
  const CommandResult result = Run("Jonh<Left><Bksp><Right>n<Enter>Smiht<Bksp><Bksp>th", "/q");
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_THAT(Screen(),
              StartsWith(std::string(kFirstPrompt) + " John\n" + kLastPrompt + " Smith\n"));
}

TEST_F(HeadlessRun, AHeadlessRunNeverWritesTheStoredClockOffset) {
  const CommandResult result = Run("John<Enter>Smith<Enter>", "/q");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The log shows that the run got as far as recording the logon, so the missing offset file below
  // is not just the result of an early end.
  EXPECT_TRUE(box_.drive().Exists("LOGDATA/LOGONS.LOG"));
  EXPECT_FALSE(box_.home().Exists("state/quillbex/clock-offset"));
}

TEST_F(HeadlessRun, WithoutClockTheRunStartsFromHostTimePlusTheStoredOffset) {
  using namespace std::chrono;
  // This is 315,360,000,000 milliseconds, far beyond 32 bits, so the product has to start as a
  // long long.
  constexpr long long kTenYears = 3650LL * 24 * 3600 * 1000;
  box_.home().WriteFile("state/quillbex/clock-offset", std::to_string(kTenYears) + "\n");
  auto expected_date = [] { return HostDatePlus(3650); };
  // The date is taken before and after the run, and either is accepted, because midnight may pass
  // in between.
  const std::string before = expected_date();
  const std::string empty = box_.WriteHomeFile("empty.txt", "");
  // Run is not used here because it passes --clock, which would replace the host's time that this
  // test is about.
  const CommandResult read = RunShell(box_.Command("--keys " + Quote(empty) + " --transcript " +
                                                   Quote(Path("transcript.txt")) + " /q"));
  const std::string after = expected_date();
  EXPECT_EQ(read.exit_status, 3) << read.err;
  const std::string transcript = Transcript();
  const bool dated =
      transcript.starts_with("=== pause " + before) || transcript.starts_with("=== pause " + after);
  EXPECT_TRUE(dated) << transcript.substr(0, 40) << " expected " << before;
  // The run only reads the offset: the file must hold the same text afterwards.
  EXPECT_EQ(box_.home().ReadFile("state/quillbex/clock-offset"), std::to_string(kTenYears) + "\n");
}

TEST_F(HeadlessRun, AStoredOffsetOutsideTheDosYearsIsIgnoredWithAWarning) {
  // These 73,000 days are nearly 200 years, so the sum lies past 2099 whichever of the allowed
  // years the host's clock shows.
  constexpr long long kTwoHundredYears = 200LL * 365 * 24 * 3600 * 1000;
  box_.home().WriteFile("state/quillbex/clock-offset", std::to_string(kTwoHundredYears) + "\n");
  const std::string empty = box_.WriteHomeFile("empty.txt", "");
  const CommandResult result = RunShell(box_.Command("--keys " + Quote(empty) + " --transcript " +
                                                     Quote(Path("transcript.txt")) + " /q"));
  EXPECT_EQ(result.exit_status, 3) << result.err;
  // The whole of standard error is compared, so a second message or a repeated warning would fail
  // the test too.
  EXPECT_EQ(result.err, "quillbex: warning: the stored DOS clock offset (" +
                            std::to_string(kTwoHundredYears) +
                            " ms) puts the date outside 1980-2099; the clock runs on the host's "
                            "time\n");
  // The run starts from the host's date (some year before 2100), and the file stays.
  const std::string transcript = Transcript();
  EXPECT_THAT(transcript, StartsWith("=== pause 20"));
  EXPECT_EQ(box_.home().ReadFile("state/quillbex/clock-offset"),
            std::to_string(kTwoHundredYears) + "\n");
}

TEST_F(HeadlessRun, AStoredOffsetThatIsNoWholeNumberIsIgnoredWithAWarning) {
  // The texts are a word, an empty file, an exponent, a fraction and a whole number too large for
  // 64 bits, whose signed maximum is 9223372036854775807. All get the same warning, and the file
  // is left as it was.
  for (const std::string text : {"nan\n", "", "1e30\n", "2.5\n", "99999999999999999999\n"}) {
    SCOPED_TRACE(text);
    box_.home().WriteFile("state/quillbex/clock-offset", text);
    const std::string empty = box_.WriteHomeFile("empty.txt", "");
    const CommandResult result = RunShell(box_.Command("--keys " + Quote(empty) + " /q"));
    EXPECT_EQ(result.exit_status, 3) << result.err;
    EXPECT_EQ(result.err, "quillbex: warning: the stored DOS clock offset in " +
                              Path("state/quillbex/clock-offset") +
                              " is not a whole number of milliseconds; the clock runs on the "
                              "host's time\n");
    EXPECT_EQ(box_.home().ReadFile("state/quillbex/clock-offset"), text);
  }
}

TEST_F(HeadlessRun, AnOutputFileThatCannotBeWrittenIsReported) {
  struct Case {
    const char* option;
    const char* what;
    const char* keys;
    int status;  // a run that went wrong otherwise keeps its own status
  };
  // /dev/full can be opened, but each write to it fails for lack of space, so the error shows only
  // when output is written. The first two runs log on completely and would end with 0, which
  // becomes 2; the third runs out of keys and keeps its 3.
  for (const Case& c : {Case{"--screen", "screen", "John<Enter>Smith<Enter>", 2},
                        Case{"--transcript", "transcript", "John<Enter>Smith<Enter>", 2},
                        Case{"--screen", "screen", "", 3}}) {
    SCOPED_TRACE(std::string(c.option) + " " + c.keys);
    const std::string keys = box_.WriteHomeFile("keys.txt", c.keys);
    const CommandResult result = RunShell(box_.Command(
        std::string(kClock) + " --keys " + Quote(keys) + " " + c.option + " /dev/full /q"));
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.err, std::string("quillbex: cannot write the ") + c.what +
                              " file /dev/full: No space left on device\n");
  }
}

// The single quotes leave $$ to the inner shell, so the list is of that shell's descriptors. The
// ":" after ls keeps the shell from turning itself into ls, whose own handle on the directory
// would then be listed as well.
TEST_F(HeadlessRun, ACardProgramSeesOnlyItsThreeStandardDescriptors) {
  // The screen and transcript files of the run stay out of it.
  box_.drive().WriteFile("FDS.BAT",
                         "#!/bin/sh\nexec > FDS.TXT\nexec /bin/sh -c 'ls /proc/$$/fd; :'\n");
  // No option is given, so this replaces the whole mode: the owner may read, write and execute,
  // and others may do nothing.
  std::filesystem::permissions(box_.drive().path() / "FDS.BAT", std::filesystem::perms::owner_all);
  box_.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\FDS.BAT\r\n");
  const CommandResult result = Run("", "/q");
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_EQ(box_.drive().ReadFile("FDS.TXT"), "0\n1\n2\n");
}

TEST_F(HeadlessRun, ATermSignalWhileTheCardProgramRunsEndsItAndWhatItStarted) {
  // The script writes its own process number and that of its sleep under a temporary name and then
  // renames the file, so PIDS.TXT is complete as soon as it exists. The "wait" keeps the script
  // running until the signal comes.
  box_.drive().WriteFile("CARD.BAT",
                         "#!/bin/sh\nsleep 30 &\necho \"$$ $!\" > PIDS.NEW\nmv PIDS.NEW PIDS.TXT\n"
                         "wait\n");
  std::filesystem::permissions(box_.drive().path() / "CARD.BAT", std::filesystem::perms::owner_all);
  box_.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  const std::string keys = box_.WriteHomeFile("keys.txt", "");
  // "exec" makes the shell turn into the command, so the number fork returns is that of the
  // recorder. Without it the signal could hit a waiting shell instead.
  const std::string command =
      "exec " + box_.Command("--keys " + Quote(keys) + " /q") + " >/dev/null 2>&1 </dev/null";
  const pid_t recorder = fork();
  ASSERT_GE(recorder, 0);
  if (recorder == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // This is reached only if execl fails. _exit leaves without running the test program's exit
    // handlers or flushing its copied buffers a second time.
    _exit(127);
  }
  // Waits at most 1000 times 10 ms, about ten seconds, for the card program to get going.
  for (int i = 0; i < 1000 && !box_.drive().Exists("PIDS.TXT"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::istringstream pids(box_.drive().ReadFile("PIDS.TXT"));
  pid_t card = 0;
  pid_t sleeper = 0;
  EXPECT_TRUE(pids >> card >> sleeper);
  EXPECT_EQ(kill(recorder, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(recorder, &status, 0), recorder);
  // The recorder must die of the signal itself. An ordinary exit, even with a status such as 143,
  // would not satisfy WIFSIGNALED.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Without real process numbers the calls below must not run: kill with 0 addresses the caller's
  // own process group, so the last line would kill the test itself.
  if (card <= 0 || sleeper <= 0) return;
  // Signal 0 is not delivered and only asks whether the process exists. An ended process still
  // counts until it is reaped, so the check is repeated for up to about ten seconds.
  for (int i = 0; i < 1000 && kill(sleeper, 0) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(kill(sleeper, 0), 0) << "the card program's sleep runs on";
  // A negative number addresses the process group with the card program's number, so its children
  // are reached as well.
  kill(-card, SIGKILL);  // should the test fail, nothing is left behind
}

TEST_F(HeadlessRun, AMissingCardProgramIsAlsoToldOnStandardError) {
  // Only the file that names the card program is written, not the program. The run still goes on
  // to the prompt, as the status 3 for the empty key script shows.
  box_.drive().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  const CommandResult result = Run("", "/q");
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_EQ(result.err,
            "quillbex: warning: the card program \"C:\\CARD.BAT\" does not exist; a "
            "self-setting card was assumed\n");
}

TEST_F(HeadlessRun, ACardProgramSetsTheClockThroughTheStoredOffset) {
  // 3,600,000 ms is one hour, which moves the first wait for a key from 09:05:34 to 10:05:34.
  WriteClockCardProgram(box_, "3600000");
  const CommandResult result = Run("John<Enter>Smith<Enter>12-23-2026<Enter>8:30:00<Enter>", "/q");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The clock moved by the hour before the first name was asked; the answers set it after.
  EXPECT_THAT(Transcript(), HasSubstr("=== key 2026-12-22 10:05:34 cursor 1,30\n" +
                                      std::string(kFirstPrompt) + "\n"));
  // The record carries the date and time typed at the prompts, not the hour added by the card
  // program.
  EXPECT_EQ(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"),
            "JOHN SMITH\r\n      accessed the computer on Wed, Dec 23, 2026 at  8:30 AM\r\n");
  // The date and time typed later do not reach the file, which still holds what the card program
  // wrote.
  EXPECT_EQ(box_.home().ReadFile("state/quillbex/clock-offset"), "3600000\n");
}

// The card program of the README: the DOS clock follows the host's again, whatever offset
// was stored before.
TEST_F(HeadlessRun, ACardProgramThatStoresNoOffsetGivesTheHostsTime) {
  constexpr long long kTenYears = 3650LL * 24 * 3600 * 1000;
  // The ten years are stored first so that the test can tell a clock put back by the card program
  // from one that was right all along.
  box_.home().WriteFile("state/quillbex/clock-offset", std::to_string(kTenYears) + "\n");
  WriteClockCardProgram(box_, "0");
  const std::string empty = box_.WriteHomeFile("empty.txt", "");
  const std::string before = HostDatePlus(0);
  const CommandResult result = RunShell(box_.Command("--keys " + Quote(empty) + " --transcript " +
                                                     Quote(Path("transcript.txt")) + " /q"));
  const std::string after = HostDatePlus(0);
  EXPECT_EQ(result.exit_status, 3) << result.err;
  const std::string transcript = Transcript();
  // The card program has done its work by the time the first name is asked, so the date is taken
  // from that wait and not from the start of the transcript.
  const size_t prompt = transcript.find("\n" + std::string(kFirstPrompt));
  ASSERT_NE(prompt, std::string::npos) << transcript;
  // Searching backwards from the prompt finds the heading of the entry that shows it.
  const size_t wait = transcript.rfind("=== key ", prompt);
  ASSERT_NE(wait, std::string::npos);
  // The heading "=== key " is 8 characters long and the date after it 10, as in "2026-12-22".
  const std::string date = transcript.substr(wait + 8, 10);
  EXPECT_TRUE(date == before || date == after) << date << " expected " << before;
}

TEST_F(HeadlessRun, DefaultDriveIsLaidOutWithTheProgramFileSettings) {
  const std::string script = box_.WriteHomeFile("keys.txt", "John<Enter>");
  // The command is put together from the environment alone, without a --drive option, so the
  // program has to lay out its default drive under the sandbox's home.
  const CommandResult result =
      RunShell(box_.Environment() + " " + Quote(QUILLBEX_BINARY) + " " + kClock + " --keys " +
               Quote(script) + " --screen " + Quote(Path("screen.txt")) + " /q");
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_TRUE(box_.home().Exists("data/quillbex/drive_c/QUILLBEX.EXE"));
  EXPECT_TRUE(box_.home().Exists("data/quillbex/drive_c/LOGDATA"));
  EXPECT_THAT(Screen(), StartsWith(std::string(kFirstPrompt) + " John\n" + kLastPrompt + "\n"));
}

TEST_F(HeadlessRun, ADriveLaidOutByTheAdminToolAdmitsItsNamesAtOnce) {
  const std::string drive = (box_.home().path() / "new-drive").string();
  const CommandResult made =
      RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " init " + Quote(drive) + " 'John Smith'");
  // Without the drive the rest would prove nothing, so a failure here ends the test.
  ASSERT_EQ(made.exit_status, 0) << made.err;
  const std::string script = box_.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
  const CommandResult result = RunShell(
      box_.Environment() + " " + Quote(QUILLBEX_BINARY) + " --drive C=" + Quote(drive) + " " +
      kClock + " --keys " + Quote(script) + " --screen " + Quote(Path("screen.txt")) + " /q");
  // Status 0 with just the two names as keys shows that nothing more was asked before the logon
  // was recorded.
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(box_.home().ReadFile("new-drive/LOGDATA/LOGONS.LOG"), StartsWith("JOHN SMITH\r\n"));
}

// The pass-names lead straight to the end of the run, past the date and the record.
constexpr const char* kPassNameKeys = "Admin<Enter>Sesame<Enter>";

TEST_F(HeadlessRun, TheStartScreenIsPutBackAtTheEndUnlessN) {
  // The two pass-names stand on lines of their own, in protected form and in the order in which
  // the keys give them.
  box_.drive().WriteFile("LOGDATA/PASS.WRD", protect::ProtectLine("Admin") + "\r\n" +
                                                 protect::ProtectLine("Sesame") + "\r\n");
  struct Case {
    const char* more;
    int rows;
    const char* first_row;  // of the last screen
    bool title;             // the title screen stayed
  };
  // Options such as --rows do not appear in the command line on the restored screen, while the
  // slash switches do: "--rows 25 /m" shows as "QUILLBEX /m". With /n nothing is put back: the
  // title stays at 25 rows, but at 50 rows neither it nor a command line is expected.
  for (const Case& c : {Case{"--rows 25 /m", 25, "C:\\>QUILLBEX /m", false},
                        Case{"--rows 43", 43, "C:\\>QUILLBEX", false},
                        Case{"--rows 50 /q", 50, "C:\\>QUILLBEX /q", false},
                        Case{"--rows 25 /n", 25, "", true}, Case{"--rows 50 /n", 50, "", false}}) {
    SCOPED_TRACE(c.more);
    const CommandResult result = Run(kPassNameKeys, c.more);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    const std::string screen = Screen();
    // Blank rows are written too, each with its line end, so the count of line ends is the height
    // of the screen.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), c.rows);
    EXPECT_EQ(screen.substr(0, screen.find('\n')), c.first_row);
    EXPECT_EQ(screen.find("The Quillbex Version 6.1") != std::string::npos, c.title);
    // Only the cases that put the start screen back have a command line to look for. The cursor
    // then stands at the start of the row below it.
    if (!c.title && c.first_row[0] != '\0') {
      EXPECT_THAT(Transcript(), HasSubstr("=== end 2026-12-22 09:05:"));
      EXPECT_THAT(Transcript(), HasSubstr(" cursor 2,1\n" + std::string(c.first_row) + "\n"));
    }
  }
}

TEST_F(HeadlessRun, CellsShowCharacterAndAttributeOfEveryCell) {
  box_.drive().WriteFile("LOGDATA/PASS.WRD", protect::ProtectLine("Admin") + "\r\n" +
                                                 protect::ProtectLine("Sesame") + "\r\n");
  // /n keeps the title screen in place at the end, which gives the test known characters and
  // colours to check.
  const CommandResult result = Run(kPassNameKeys, "--screen-format cells /n");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::istringstream screen(Screen());
  std::vector<std::string> rows;
  for (std::string row; std::getline(screen, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  // Each cell is four hex digits, two for the character and two for the attribute, with a blank
  // between cells. 80 cells of 5 less the missing last blank make 399.
  for (const std::string& row : rows) EXPECT_EQ(row.size(), 80u * 5 - 1);
  EXPECT_THAT(rows[0], StartsWith("2070 2070 "));
  // Row 12: the frame's side at column 23, the blinking title from column 26.
  EXPECT_EQ(rows[11].substr(22 * 5, 5 * 6), "BA6B 206B 206B 54EB 68EB 65EB ");
  // Row 16: the credit line in red on light grey from column 30.
  EXPECT_EQ(rows[15].substr(29 * 5, 4), "4374");
  EXPECT_THAT(Transcript(), HasSubstr("=== end "));
  // The format option applies to the transcript as well, so the same row of cells must turn up
  // there.
  EXPECT_THAT(Transcript(), HasSubstr(rows[11]));
}

TEST(CommandLine, BadUsageEndsWithStatusTwoAndSaysWhy) {
  Sandbox box;
  const std::string bad_keys = box.WriteHomeFile("bad.txt", "John<Foo>");
  const std::string keys = box.WriteHomeFile("keys.txt", "");
  // Single quotes keep the shell from changing the backslashes in DOS paths. Each message part is
  // looked for anywhere in standard error, so the rest of the wording may change.
  const struct {
    std::string arguments;
    const char* message_part;
  } cases[] = {
      {"--drive D=/nonexistent/quillbex", "does not exist"},
      {"-q", "-q"},
      {"--machine pdp11", "--machine"},
      {"--keys " + Quote(bad_keys), "<Foo>"},
      {"--keys " + Quote(box.home().path().string() + "/missing.txt"), "missing.txt"},
      {"--keys " + Quote(box.home().path().string()), "cannot read the key script"},
      {"--cwd 'C:\\NOPE' --keys " + Quote(keys), "C:\\NOPE"},
      {"--cwd 'E:\\' --keys " + Quote(keys), "E:"},
      {"/q", "terminal"},  // a real run needs a terminal; the test's input is /dev/null
  };
  for (const auto& c : cases) {
    const CommandResult result = RunShell(box.Command(c.arguments));
    // Wrong arguments, unreadable scripts and a lacking terminal all share status 2, so only the
    // message tells them apart.
    EXPECT_EQ(result.exit_status, 2) << c.arguments;
    EXPECT_THAT(result.err, HasSubstr(c.message_part)) << c.arguments;
  }
}

TEST(CommandLine, HelpAndVersion) {
  // The program is called without a sandbox, drive or key script, so both options must answer
  // without needing any of them.
  const CommandResult help = RunShell(Quote(QUILLBEX_BINARY) + " --help");
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_THAT(help.out, HasSubstr("--keys"));
  EXPECT_THAT(help.out, HasSubstr("command tail"));
  const CommandResult version = RunShell(Quote(QUILLBEX_BINARY) + " --version");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_THAT(version.out, StartsWith("quillbex "));
  EXPECT_THAT(version.err, Not(HasSubstr("error")));
}

}  // namespace
}  // namespace quillbex::e2e
