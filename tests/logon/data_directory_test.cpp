// Where the data files go: LOGDIR, \LOGDIR.DAT, the user's answer and \LOGDATA. Each run logs
// john smith on, so the place of LOGONS.LOG shows the data directory that was decided.

#include "logon/data_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kNames = "john<Enter>smith<Enter>";
// Ends before the date, which depends on the clock, so that tests can compare the start of the log
// whatever the time.
constexpr const char* kRecordStart = "JOHN SMITH\r\n      accessed the computer on ";

// `relative` is a path on the host with forward slashes, counted from the root of drive C:.
// Parents that are missing are made too.
void MakeDirectory(const TestMachine& machine, const std::string& relative) {
  std::filesystem::create_directories(machine.drive_c().path() / relative);
}

// `directory` is put straight before the file name, so it must end in a slash; an empty string
// means the root. Only the start of the log is compared.
bool LoggedIn(const TestMachine& machine, const std::string& directory) {
  const std::string log = machine.drive_c().ReadFile(directory + "LOGONS.LOG");
  return log.rfind(kRecordStart, 0) == 0;
}

TEST(NoticeColumnTest, CentresOnTheEightyColumnsAndStartsLongNoticesAtColumnOne) {
  // The results fit 40 - length / 2 in whole numbers, but never less than 1. For 53 that is 40 -
  // 26 = 14, for 79 it is 40 - 39 = 1, and for 80 the 0 is raised to 1.
  EXPECT_EQ(NoticeColumn(53), 14);
  EXPECT_EQ(NoticeColumn(32), 24);
  EXPECT_EQ(NoticeColumn(0), 40);
  EXPECT_EQ(NoticeColumn(79), 1);
  EXPECT_EQ(NoticeColumn(80), 1);
  EXPECT_EQ(NoticeColumn(200), 1);
}

TEST(DataDirectoryTest, WithoutAnySettingAssumesLogdataAfterTheNotice) {
  TestMachine machine(Options(kNames));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, "LOGDATA/"));
  // The notice has 53 characters, which puts it at column 14.
  EXPECT_TRUE(ShownAt(machine, 20, 14, "LOGDIR.DAT doesn't exist. Assuming directory \\LOGDATA"))
      << machine.transcript();
}

TEST(DataDirectoryTest, MakesLogdataWhenItIsMissing) {
  TestMachine machine(Options(kNames));
  // Only the program file is written here, so \LOGDATA has to come from the run itself.
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(machine.drive_c().path() / "LOGDATA"));
  EXPECT_TRUE(LoggedIn(machine, "LOGDATA/"));
}

TEST(DataDirectoryTest, LogdirComesFirstAndTheFileIsNeverRead) {
  TestMachineOptions options = Options(kNames);
  options.environment = {"LOGDIR=C:\\LOGS"};
  TestMachine machine(options);
  PrepareDrive(machine);
  MakeDirectory(machine, "LOGS");
  MakeDirectory(machine, "OTHER");
  // The file names a directory that exists, so it would be a usable choice; the log landing in
  // LOGS shows that LOGDIR was preferred.
  machine.drive_c().WriteFile("LOGDIR.DAT", "\\OTHER\r\n");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, "LOGS/"));
  EXPECT_FALSE(machine.drive_c().Exists("OTHER/LOGONS.LOG"));
  // 25 characters of text and 7 of path make 32, hence column 24.
  EXPECT_TRUE(ShownAt(machine, 20, 24, "Data directory is set to C:\\LOGS"));
}

TEST(DataDirectoryTest, ABackslashAloneIsTheRoot) {
  TestMachineOptions options = Options(kNames);
  options.environment = {"LOGDIR=\\"};
  TestMachine machine(options);
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, ""));
  // Column 28 fits the 25 characters up to the blank after `to` (40 - 12). With the backslash
  // shown there would be 26, and the notice would start at column 27.
  EXPECT_TRUE(ShownAt(machine, 20, 28, "Data directory is set to"));
}

TEST(DataDirectoryTest, TheFirstLineOfLogdirDatNamesTheDirectory) {
  TestMachine machine(Options(kNames));
  PrepareDrive(machine);
  MakeDirectory(machine, "FROMFILE");
  // The closing backslash is allowed, and the second line must have no effect although it names a
  // directory too.
  machine.drive_c().WriteFile("LOGDIR.DAT", "C:\\FROMFILE\\\r\n\\LOGDATA\r\n");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, "FROMFILE/"));
  EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOGONS.LOG"));
}

TEST(DataDirectoryTest, AnEmptyFirstLineOfLogdirDatGivesLogdataWithoutANotice) {
  TestMachine machine(Options(kNames));
  PrepareDrive(machine);
  // An empty line is an answer, unlike a missing file or a missing line: it gives \LOGDATA with
  // neither the notice nor an error. The second line again plays no part.
  machine.drive_c().WriteFile("LOGDIR.DAT", "\r\nC:\\ELSEWHERE\r\n");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, "LOGDATA/"));
  EXPECT_EQ(machine.transcript().find("LOGDIR.DAT"), std::string::npos);
  EXPECT_EQ(machine.transcript().find("does not exist"), std::string::npos);
}

TEST(DataDirectoryTest, ALogdirDatWithoutAnyLineEndsWithTheErrorReport) {
  // The only key is the one that the error report waits for; the run ends before the names are
  // asked.
  TestMachine machine(Options("<Enter>"));
  PrepareDrive(machine);
  // The file exists, but the end mark comes before any line, so the read fails with error 62,
  // input past the end.
  machine.drive_c().WriteFile("LOGDIR.DAT", "\x1A");
  EXPECT_EQ(RunLogon(machine).status, 1);
  EXPECT_NE(machine.Screen().find("Error 62 occurred in module QUILLBEX at address 1180:0010"),
            std::string::npos)
      << machine.Screen();
  EXPECT_NE(machine.Screen().find("Hit any key to return to system"), std::string::npos);
}

// A directory that does not exist is asked for again until the answer will do.
struct AnswerCase {
  // Also becomes the last part of the test's name, for which GoogleTest accepts only letters and
  // digits here.
  const char* name;
  const char* answers;    // typed at "New directory (ENTER=\LOGDATA)?", each after a wait
                          // (the first after the title window's three seconds)
  const char* logged_in;  // where LOGONS.LOG lands
  // Null when the first answer is accepted. Otherwise it is the path as the program prints it,
  // with the backslash that it adds.
  const char* again;      // the directory named when the question comes again, if it does
};
// GoogleTest finds this through the namespace of AnswerCase, so it must stay beside the type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const AnswerCase& value, std::ostream* out) { *out << value.name; }

class MissingDirectoryTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MissingDirectoryTest, AsksForAnotherDirectory) {
  const AnswerCase& c = GetParam();
  // The names follow the answers at once, so a question too many or too few would shift the keys
  // and spoil the logged name.
  TestMachineOptions options = Options(std::string(c.answers) + kNames);
  options.environment = {"LOGDIR=C:\\NOWHERE"};
  TestMachine machine(options);
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15));
  // LOGS is the only data directory made beforehand. \LOGDATA is missing, which the cases for the
  // default and for its other spellings rely on.
  MakeDirectory(machine, "LOGS");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, c.logged_in)) << c.logged_in;
  // The directory was given without a closing backslash; the message shows it with one.
  EXPECT_TRUE(ShownAt(machine, 20, 1, "Directory C:\\NOWHERE\\ does not exist."));
  EXPECT_TRUE(ShownAt(machine, 21, 1, "New directory (ENTER=\\LOGDATA)?"));
  if (c.again != nullptr) {
    // The line is printed again from column 1 of row 20, the question below it.
    EXPECT_TRUE(ShownAt(machine, 20, 1, std::string("Directory ") + c.again + " does not exist."))
        << machine.transcript();
  }
  // A directory accepted from the answer is announced like any other.
  const bool default_dir = std::string(c.logged_in) == "LOGDATA/";
  // `\LOGS` makes a notice of 30 characters, which starts at column 25. When \LOGDATA was chosen
  // this notice must not appear there, so the expectation is turned round.
  EXPECT_EQ(ShownAt(machine, 20, 25, "Data directory is set to \\LOGS"), !default_dir);
}

// Only ENTER or exactly `\LOGDATA` asks for the default, which is made when it is missing.
// `\LOGDATA\` and `\logdata` count as ordinary paths, which must exist already, and so the
// question comes again.
INSTANTIATE_TEST_SUITE_P(
    Answers, MissingDirectoryTest,
    ::testing::Values(
        AnswerCase{"Existing", "<wait 4>\\LOGS<Enter>", "LOGS/", nullptr},
        AnswerCase{"BlanksAroundAreDropped", "<wait 4>   \\LOGS  <Enter>", "LOGS/", nullptr},
        AnswerCase{"EnterAloneMakesLogdata", "<wait 4><Enter>", "LOGDATA/", nullptr},
        AnswerCase{"LogdataByName", "<wait 4>\\LOGDATA<Enter>", "LOGDATA/", nullptr},
        AnswerCase{"LogdataWithBackslashIsAPath", "<wait 4>\\LOGDATA\\<Enter><wait 1><Enter>",
                   "LOGDATA/", "\\LOGDATA\\"},
        AnswerCase{"SmallLettersAreAPath", "<wait 4>\\logdata<Enter><wait 1>\\LOGS<Enter>", "LOGS/",
                   "\\logdata\\"},
        AnswerCase{"AnotherMissing", "<wait 4>\\ALSONOT<Enter><wait 1>\\LOGS<Enter>", "LOGS/",
                   "\\ALSONOT\\"}),
    [](const ::testing::TestParamInfo<AnswerCase>& case_info) { return case_info.param.name; });

TEST(DataDirectoryTest, AnAnswerWithACommaIsAskedAgain) {
  // The answer is read as a BASIC INPUT item, where a comma separates two values. One value is
  // wanted, so the whole line is refused, although the part before the comma names an existing
  // directory.
  TestMachineOptions options = Options(std::string("\\LOGS,X<Enter>\\LOGS<Enter>") + kNames);
  options.environment = {"LOGDIR=C:\\NOWHERE"};
  TestMachine machine(options);
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15));
  MakeDirectory(machine, "LOGS");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, "LOGS/"));
  EXPECT_NE(machine.transcript().find("Redo from start"), std::string::npos);
}

// Odd data directory texts from each of the three sources. Each is either refused (asked for
// again; ENTER then gives \LOGDATA) or taken as a directory of drive C:, and either way the
// access list standing there is the one used. Every directory of the drive holds a list
// without John Smith, so every run must end in the lock-out: none may admit him without a
// list, whatever the text.
enum class Source { kEnvironment, kLogdirDat, kPrompt };

// One odd text and the way it reaches the program.
struct OddDirectoryCase {
  Source source;
  std::string text;
};

std::vector<OddDirectoryCase> OddDirectoryCases() {
  const std::vector<std::string> typeable = {"/",
                                             "C:/",
                                             "C:\\/",
                                             "\\\\",
                                             "//",
                                             "\\/",
                                             "c:/\\",
                                             "#:\\LOGDATA",
                                             "#:\\",
                                             "#:",
                                             "@:\\",
                                             "[:\\LOGDATA",
                                             "1:\\LOGDATA",
                                             ":\\LOGDATA",
                                             "C::\\LOGDATA",
                                             "Q:\\",
                                             "A:\\LOGDATA",
                                             "C:",
                                             "c:",
                                             ".",
                                             "..",
                                             ".\\",
                                             "\\..\\..",
                                             "C:..\\..\\LOGS",
                                             "\\LOGDATA\\\\",
                                             "\\LOGDATA//",
                                             "\\LOGDATA\\.",
                                             "\\.\\LOGS\\.\\OLD\\..",
                                             "\\LOGS\\OLD\\..\\..",
                                             "\\NUL",
                                             "NUL",
                                             "CON",
                                             "\\NUL\\..\\LOGS",
                                             "\\LOGS\\*",
                                             "\\LOG?",
                                             "\\LOGS.",
                                             "C:\\LOGS\\OLD\\",
                                             "\\LONGNAMEDIRECTORY",
                                             std::string(300, '\\'),
                                             "\\" + std::string(200, 'A'),
                                             "\\LOGS\\" + std::string(80, 'B'),
                                             "C:\\LOGDATA\\C:\\"};
  std::vector<OddDirectoryCase> cases;
  for (const Source source : {Source::kEnvironment, Source::kLogdirDat, Source::kPrompt}) {
    for (const std::string& text : typeable) cases.push_back({source, text});
  }
  // What only a file can hold.
  for (const std::string& text :
       {std::string("\\LOGDATA\0X", 10), std::string("\\\0", 2), std::string("C:\0\\", 4),
        std::string("\\LOGS\0\\..", 9), std::string("\\LOGDATA\\\xFF"), std::string("\t\\LOGS")}) {
    // A NUL would end an environment string early, so these go through the file alone. The lengths
    // given with the literals keep the NUL and what follows: `\LOGDATA`, NUL and X make 10.
    cases.push_back({Source::kLogdirDat, text});
  }
  return cases;
}

// In a key script `<` opens the name of a key, so the character itself has to be written as
// `<lt>`.
std::string KeysFor(const std::string& text) {
  std::string keys;
  for (const char c : text) keys += c == '<' ? std::string("<lt>") : std::string(1, c);
  return keys;
}

TEST(DataDirectoryTest, AnOddDataDirectoryIsRefusedOrConfinedAndNeverAdmitsWithoutTheList) {
  // A list without John Smith. Any run that finds it must lock him out, so an admission would mean
  // that no list was consulted.
  const std::string refusing_list = ProtectedFile({"Mary Jones"});
  for (const OddDirectoryCase& c : OddDirectoryCases()) {
    SCOPED_TRACE(::testing::Message() << "source " << static_cast<int>(c.source) << ": "
                                      << ::testing::PrintToString(c.text));
    // The first Enter answers the repeated question when the text was refused, which gives
    // \LOGDATA. The same keys have to serve when the text was accepted, as the loop does not say
    // beforehand which of the two happens.
    std::string keys = "<wait 1><Enter><wait 1>John<Enter>Smith<Enter>";
    TestMachineOptions options = Options(keys);
    if (c.source == Source::kEnvironment) options.environment = {"LOGDIR=" + c.text};
    if (c.source == Source::kPrompt) {
      // The prompt appears only after a configured directory has failed, so a missing one is set
      // first. The odd text is then the first answer, ahead of the common keys.
      options.environment = {"LOGDIR=C:\\NOWHERE"};
      options.keys = "<wait 1>" + KeysFor(c.text) + "<Enter>" + keys;
    }
    TestMachine machine(options);
    PrepareDrive(machine);
    if (c.source == Source::kLogdirDat) machine.drive_c().WriteFile("LOGDIR.DAT", c.text + "\r\n");
    // NUL and CON are made as real directories on the host, so a device name taken for a path also
    // meets a list.
    for (const char* directory : {"", "LOGDATA/", "LOGS/", "LOGS/OLD/", "NUL/", "CON/"}) {
      machine.drive_c().WriteFile(std::string(directory) + "ACC.ESS", refusing_list);
    }
    const RunOutcome outcome = RunLogon(machine);
    EXPECT_TRUE(outcome.script_used_up);
    // No status, with the script used up, means that the program still stands in the lock-out and
    // did not end by an error.
    EXPECT_FALSE(outcome.status.has_value()) << machine.Screen();
    EXPECT_NE(machine.Screen().find("Name not found in access file!!!"), std::string::npos);
    // The whole drive is searched, because an admission through an odd path could have put its log
    // in an unexpected directory.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(machine.drive_c().path())) {
      EXPECT_NE(entry.path().filename(), "LOGONS.LOG") << entry.path();
    }
  }
}

TEST(DataDirectoryTest, ATrailingBlankInLogdirDatStaysPartOfThePath) {
  // The answer is needed because the directory from the file is refused, even though \LOGS without
  // the blank exists.
  TestMachine machine(Options(std::string("<wait 4>\\LOGS<Enter>") + kNames));
  PrepareDrive(machine);
  MakeDirectory(machine, "LOGS");
  machine.drive_c().WriteFile("LOGDIR.DAT", "\\LOGS \r\n");
  EXPECT_EQ(RunLogon(machine).status, 0);
  // The blank stays between the name and the added backslash. Blanks round an answer typed at the
  // prompt are dropped instead.
  EXPECT_TRUE(ShownAt(machine, 20, 1, "Directory \\LOGS \\ does not exist."));
  EXPECT_TRUE(LoggedIn(machine, "LOGS/"));
}

TEST(DataDirectoryTest, LogdataThatCannotBeMadeLeavesTheCurrentDirectory) {
  TestMachine machine(Options(kNames));
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15));
  // A plain file of that name keeps the directory from being made.
  machine.drive_c().WriteFile("LOGDATA", "a file in the way");
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(LoggedIn(machine, ""));
  const std::vector<WaitScreen> screens = WaitScreens(machine);
  // The notice may be gone from the last screen, so every screen is searched. Both lines must
  // stand on the same one.
  bool shown = false;
  for (const WaitScreen& screen : screens) {
    shown = shown || (screen.Row(21) == "Couldn't make subdirectory \\LOGDATA" &&
                      screen.Row(22) == "Assuming root directory.");
  }
  EXPECT_TRUE(shown) << machine.transcript();
}

// A \LOGDATA that is a link off the drive (to a directory with its own list) or to nothing is
// not one the program may leave for the root, where no list stands: the run ends instead.
TEST(DataDirectoryTest, ALogdataLinkThatLeadsOffTheDriveOrNowhereEndsWithTheErrorReport) {
  for (const bool to_nothing : {false, true}) {
    SCOPED_TRACE(to_nothing ? "to nothing" : "off the drive");
    TestMachine machine(Options(kNames));
    // A directory outside drive C:. Its list would refuse John Smith, but the program must not
    // reach it through the link.
    quillbex::testing::TempDir outside;
    machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15));
    outside.WriteFile("ACC.ESS", ProtectedFile({"Mary Jones"}));
    // GONE is never made, so in that pass the link exists while its target does not. Code that
    // only asks whether \LOGDATA exists would take it for missing.
    std::filesystem::create_symlink(to_nothing ? outside.path() / "GONE" : outside.path(),
                                    machine.drive_c().path() / "LOGDATA");
    EXPECT_EQ(RunLogon(machine).status, 1);
    // 76 is the BASIC error for a path not found.
    EXPECT_NE(machine.Screen().find("Error 76 occurred"), std::string::npos) << machine.Screen();
    // The fallback for a plain file in the way must not be taken here: the root has no access
    // list, so every name would pass.
    EXPECT_EQ(machine.transcript().find("Assuming root directory."), std::string::npos);
    // Neither the root nor the directory behind the link may have received a log.
    EXPECT_FALSE(machine.drive_c().Exists("LOGONS.LOG"));
    EXPECT_FALSE(outside.Exists("LOGONS.LOG"));
  }
}

TEST(DataDirectoryTest, ANoticeTooLongToCentreStartsAtColumnOne) {
  // Six names of eight characters, the longest that DOS allows without an extension, each behind a
  // backslash, after the drive: 2 + 6 * 9 = 56.
  const std::string path = "C:\\DIRONE01\\DIRTWO02\\DIRTHR03\\DIRFOU04\\DIRFIV05\\DIRSIX06";
  ASSERT_EQ(path.size(), 56u);
  TestMachineOptions options = Options(kNames);
  options.environment = {"LOGDIR=" + path};
  TestMachine machine(options);
  PrepareDrive(machine);
  MakeDirectory(machine, "DIRONE01/DIRTWO02/DIRTHR03/DIRFOU04/DIRFIV05/DIRSIX06");
  EXPECT_EQ(RunLogon(machine).status, 0);
  const std::string notice = "Data directory is set to " + path;  // 81 characters
  // The 81 characters start at column 1 and fill row 20; the last one, the final 6 of the path,
  // wraps to row 21.
  EXPECT_TRUE(ShownAt(machine, 20, 1, notice.substr(0, 80)));
  EXPECT_TRUE(ShownAt(machine, 21, 1, notice.substr(80)));
  // The wrapped notice is a matter of display only: the log still lands in the full path.
  EXPECT_TRUE(LoggedIn(machine, "DIRONE01/DIRTWO02/DIRTHR03/DIRFOU04/DIRFIV05/DIRSIX06/"));
}

}  // namespace
}  // namespace quillbex::logon::testing
