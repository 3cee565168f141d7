/*
 * Runs the DOS file services on machines whose drives are directories of the host, then checks the
 * status returned and what became of the host files and the kernel's state. The existence tests
 * and the attribute calls answer -1 for yes or done, while the searches and the directory and
 * delete calls answer 0 for success and a DOS error number for most failures. A search leaves its
 * result in a record held by the services, so FindFirst has to succeed before the Found calls or
 * FindNext mean anything. The first fixture has a single drive with its root current; the second
 * has two drives, each with its own current directory, and a third that is never ready, to show
 * that a test of a path disturbs none of them.
 */
#include "dos/file_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_test_support.h"
#include "pc/kernel/dos_path.h"
#include "pc/kernel/host_attributes.h"
#include "support/test_machine.h"

namespace quillbex::dos {
namespace {

using testing::TestMachine;

// Each test gets a new machine with an empty current directory path, the root of C:, so a bare
// name and the same name after a backslash mean the same file.
class FileServicesTest : public ::testing::Test {
 protected:
  // Writes a host file on drive C: with the given DOS attributes.
  void MakeFile(const std::string& name, uint8_t attributes = 0) {
    // These six bytes are the size that the FoundSize check expects.
    test_.drive_c().WriteFile(name, "data\r\n");
    // The result is an error code, false on success. A failed ASSERT leaves only this helper, and
    // the calling test goes on with the failure recorded.
    ASSERT_FALSE(pc::WriteHostAttributes(test_.drive_c().path() / name, attributes));
  }
  // A file whose attributes can't be read gives 0, the same as a file with none set.
  uint8_t AttributesOf(const std::string& name) {
    return pc::ReadHostAttributes(test_.drive_c().path() / name).value_or(0);
  }

  // The services take a reference to the machine in their initializer, so `test_` has to stay
  // declared before them.
  TestMachine test_;
  FileServices services_{test_.machine()};
};

// A hidden, system or read-only file still counts as existing, unlike in a search, where the mask
// has to ask for hidden ones. The second path of each round checks that a rooted path in small
// letters reaches the same file.
TEST_F(FileServicesTest, FileExistsWhateverTheAttributes) {
  for (const int attributes : {0x00, 0x01, 0x02, 0x04, 0x07, 0x20}) {
    SCOPED_TRACE(attributes);
    MakeFile("FILE.DAT", static_cast<uint8_t>(attributes));
    EXPECT_EQ(services_.FileExists(PathArgument("FILE.DAT")), -1);
    EXPECT_EQ(services_.FileExists(PathArgument("\\file.dat")), -1);
  }
}

// A directory is no file, with or without a leading backslash. The status for each kind of failure
// is left open; only -1, the yes, is ruled out.
TEST_F(FileServicesTest, FileExistsIsNeverYesForWhatCannotBeOpened) {
  std::filesystem::create_directory(test_.drive_c().path() / "LOGDATA");
  for (const char* path : {"LOGDATA", "\\LOGDATA", "MISSING.DAT", "\\NODIR\\FILE.DAT", ""}) {
    SCOPED_TRACE(path);
    EXPECT_NE(services_.FileExists(PathArgument(path)), -1);
  }
}

// Mask 6 is the hidden bit 2 plus the system bit 4. The read-only bit, also set in 0x07, needs no
// bit in the mask.
TEST_F(FileServicesTest, FindFirstFindsHiddenSystemFilesWithMaskSix) {
  MakeFile("ACC.ESS", 0x07);
  ASSERT_EQ(services_.FindFirst(PathArgument("ACC.ESS"), 6), 0);
  Text name = Text::Blanks(12);
  // The return value is the length of the name, and the rest of the caller's text keeps its
  // blanks: 7 characters and 5 blanks. Twelve is the longest 8.3 name with its dot.
  EXPECT_EQ(services_.FoundName(name, 12), 7);
  EXPECT_EQ(name, Text("ACC.ESS     "));
  EXPECT_EQ(services_.FoundAttribute(), 0x07);
  uint16_t low = 0, high = 0;
  services_.FoundSize(low, high);
  EXPECT_EQ(low, 6);
  EXPECT_EQ(high, 0);
  // Eleven is refused although the seven characters found would fit: the room must suffice for the
  // longest name, and a refused call leaves the text as it was.
  Text small = Text::Blanks(11);
  EXPECT_EQ(services_.FoundName(small, 11), -1);
  EXPECT_EQ(small, Text::Blanks(11));
}

TEST_F(FileServicesTest, FindFirstFailures) {
  std::filesystem::create_directory(test_.drive_c().path() / "ONLYDIR");
  MakeFile("HIDDEN.DAT", 0x02);
  // DOS reports a search without a match as 2 or 18, and both are accepted. A directory is no
  // match either, since mask 6 lacks the directory bit; a missing directory within the path is
  // told apart as 3.
  const int16_t missing = services_.FindFirst(PathArgument("MISSING.DAT"), 6);
  EXPECT_TRUE(missing == 2 || missing == 18) << missing;
  const int16_t directory = services_.FindFirst(PathArgument("ONLYDIR"), 6);
  EXPECT_TRUE(directory == 2 || directory == 18) << directory;
  EXPECT_EQ(services_.FindFirst(PathArgument("\\NODIR\\X.DAT"), 6), 3);
  EXPECT_NE(services_.FindFirst(PathArgument("HIDDEN.DAT"), 0), 0);  // hidden needs its bit
  EXPECT_EQ(services_.FindFirst(PathArgument(""), 6), -1);
}

// DOS writes a search's result to the current transfer area, so the services must point it at
// their own record for the call and put the caller's back afterwards, also when the search fails
// or the path is empty.
TEST_F(FileServicesTest, FindFirstAndFindNextLeaveTheTransferAreaAsTheyFoundIt) {
  MakeFile("A.DAT");
  MakeFile("B.DAT");
  pc::FindRecord callers{};
  // Byte 30 is where the found name begins, so a search that wrote into the caller's area would
  // overwrite this mark.
  callers[30] = 'Z';
  test_.machine().kernel().SetDiskTransferArea(&callers);

  ASSERT_EQ(services_.FindFirst(PathArgument("*.DAT"), 6), 0);
  EXPECT_EQ(test_.machine().kernel().DiskTransferArea(), &callers);
  // The name has to be taken before FindNext, which writes the second name over the same bytes.
  const Text first(reinterpret_cast<const char*>(&services_.find_record()[30]));
  ASSERT_EQ(services_.FindNext(), 0);
  const Text second(reinterpret_cast<const char*>(&services_.find_record()[30]));
  EXPECT_EQ(services_.FindNext(), 18);
  EXPECT_EQ(test_.machine().kernel().DiskTransferArea(), &callers);
  EXPECT_EQ(callers[30], 'Z');
  EXPECT_NE(first, second);
  // The order in which a directory lists its entries is not fixed, so either is accepted.
  EXPECT_TRUE((first == "A.DAT" && second == "B.DAT") || (first == "B.DAT" && second == "A.DAT"));
  EXPECT_EQ(services_.FindFirst(PathArgument(""), 6), -1);
  EXPECT_EQ(test_.machine().kernel().DiskTransferArea(), &callers);
}

TEST_F(FileServicesTest, FoundTimeAndDateDecodeTheRecordWords) {
  MakeFile("A.DAT");
  ASSERT_EQ(services_.FindFirst(PathArgument("A.DAT"), 6), 0);
  const pc::FindRecord& record = services_.find_record();
  // Both words are stored low byte first, the time at 22 and the date at 24.
  const int time = record[22] | record[23] << 8;
  const int date = record[24] | record[25] << 8;
  int16_t hours = 0, minutes = 0, seconds = 0, month = 0, day = 0, year = 0;
  services_.FoundTime(hours, minutes, seconds);
  services_.FoundDate(month, day, year);
  // Packing the decoded parts again must give the stored word, so the test needs no known file
  // time. For example, 9:05:32 is 9 * 2048 + 5 * 32 + 16 = 18608, and 22 December 2026 is 46 * 512
  // + 12 * 32 + 22 = 23958. Seconds are kept in units of two, hence always even.
  EXPECT_EQ(hours * 2048 + minutes * 32 + seconds / 2, time);
  EXPECT_EQ((year - 1980) * 512 + month * 32 + day, date);
  EXPECT_EQ(seconds % 2, 0);
}

TEST_F(FileServicesTest, SetAttributesHidesAndUnhides) {
  MakeFile("LOG.ON");
  EXPECT_EQ(services_.SetAttributes(PathArgument("LOG.ON"), 7), -1);
  // Only the three low bits are compared, so another bit the file may carry, such as the archive
  // bit, does not matter.
  EXPECT_EQ(AttributesOf("LOG.ON") & 0x07, 0x07);
  EXPECT_EQ(services_.FindFirst(PathArgument("LOG.ON"), 6), 0);
  int16_t attributes = 0;
  EXPECT_EQ(services_.GetAttributes(PathArgument("LOG.ON"), attributes), -1);
  EXPECT_EQ(attributes & 0x07, 0x07);
  EXPECT_EQ(services_.SetAttributes(PathArgument("LOG.ON"), 0), -1);
  EXPECT_EQ(AttributesOf("LOG.ON") & 0x07, 0);

  // Setting attributes on a missing file must report 2 without creating the file.
  EXPECT_EQ(services_.SetAttributes(PathArgument("MISSING.DAT"), 7), 2);
  EXPECT_FALSE(test_.drive_c().Exists("MISSING.DAT"));
  // A value no call would give shows that a failed read leaves the caller's variable alone.
  attributes = 99;
  EXPECT_EQ(services_.GetAttributes(PathArgument("MISSING.DAT"), attributes), 2);
  EXPECT_EQ(attributes, 99);
}

// An existing entry gives 5 whether it is a directory or a file, a missing parent gives 3, and the
// empty path gives 1.
TEST_F(FileServicesTest, MakeDirectoryStatuses) {
  EXPECT_EQ(services_.MakeDirectory(PathArgument("\\LOGDATA")), 0);
  EXPECT_TRUE(std::filesystem::is_directory(test_.drive_c().path() / "LOGDATA"));
  EXPECT_EQ(services_.MakeDirectory(PathArgument("\\LOGDATA")), 5);
  MakeFile("TAKEN");
  EXPECT_EQ(services_.MakeDirectory(PathArgument("TAKEN")), 5);
  EXPECT_EQ(services_.MakeDirectory(PathArgument("\\NODIR\\SUB")), 3);
  EXPECT_EQ(services_.MakeDirectory(PathArgument("")), 1);
}

TEST_F(FileServicesTest, TheFamilysDirectoryAndDeleteCalls) {
  EXPECT_EQ(services_.MakeDirectory(PathArgument("\\SUB")), 0);
  EXPECT_EQ(services_.ChangeDirectory(PathArgument("\\SUB")), 0);
  // Drive 0 stands for the current drive, and the directory comes without its leading backslash,
  // so the root is the empty text.
  EXPECT_EQ(*test_.machine().kernel().CurrentDirectory(0), "SUB");
  EXPECT_EQ(services_.RemoveDirectory(PathArgument("\\SUB")), 16);  // it is current
  // The current directory can't be removed, so the root has to be made current before the second
  // try succeeds.
  EXPECT_EQ(services_.ChangeDirectory(PathArgument("\\")), 0);
  EXPECT_EQ(services_.RemoveDirectory(PathArgument("\\SUB")), 0);
  MakeFile("OLD.DAT");
  EXPECT_EQ(services_.DeleteFile(PathArgument("OLD.DAT")), 0);
  EXPECT_FALSE(test_.drive_c().Exists("OLD.DAT"));
  EXPECT_EQ(services_.DeleteFile(PathArgument("OLD.DAT")), 2);
  EXPECT_EQ(services_.ChangeDirectory(PathArgument("")), 1);
  EXPECT_EQ(services_.DeleteFile(PathArgument("")), 1);
  EXPECT_EQ(services_.RemoveDirectory(PathArgument("")), 1);
}

// A path may end in a backslash, be relative or use small letters. A bare "C:" names a drive but
// no directory and gets 0, as do the empty text and a plain file. The drive and directory are
// checked after every case, since the test must not leave them changed.
TEST_F(FileServicesTest, DirectoryExistsOnTheCurrentDrive) {
  std::filesystem::create_directories(test_.drive_c().path() / "LOGS" / "OLD");
  MakeFile("FILE.DAT");
  struct Case {
    const char* path;
    int16_t status;
  };
  for (const Case& c :
       {Case{"\\", -1}, Case{"\\LOGS", -1}, Case{"\\LOGS\\", -1}, Case{"C:\\LOGS\\", -1},
        Case{"c:\\logs\\old", -1}, Case{"LOGS", -1}, Case{"C:", 0}, Case{"", 0},
        Case{"\\MISSING", 0}, Case{"FILE.DAT", 0}, Case{"\\LOGS\\NONE\\", 0}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(services_.DirectoryExists(PathArgument(c.path)), c.status);
    EXPECT_EQ(test_.machine().kernel().CurrentDrive(), 2);
    EXPECT_EQ(*test_.machine().kernel().CurrentDirectory(0), "");
  }
}

// Neither current directory is the root, so a test that moved to the root and stayed there would
// show, and relative paths have a place of their own to start from.
class DrivesTest : public ::testing::Test {
 protected:
  DrivesTest() {
    for (const char* directory : {"C/WORK", "C/DATA", "D/DATA", "D/SUB"}) {
      std::filesystem::create_directories(test_.host().path() / directory);
    }
    // This file lies beside the drives' directories, where a path that climbed above a root on the
    // host would find it.
    test_.host().WriteFile("OUTSIDE/SECRET.TXT", "secret\r\n");
    test_.host().WriteFile("C/FILE.DAT", "data\r\n");
    pc::DosKernel& dos = test_.machine().kernel();
    // Drives count from 0 for A: here, so 3 is D:. ChangeDirectory without a drive letter acts on
    // the selected one, which is why D: comes first and C: is left current.
    dos.SelectDrive(3);
    EXPECT_TRUE(dos.ChangeDirectory("\\SUB").ok());
    dos.SelectDrive(2);
    EXPECT_TRUE(dos.ChangeDirectory("\\WORK").ok());
    // The console's hook: a critical error ends the program (here: is counted and raised).
    test_.machine().SetCriticalErrorVector([this](const pc::CriticalError&) -> pc::CriticalAction {
      // The count shows that this hook was reached even if the error raised next were caught on
      // the way.
      ++fatal_errors_;
      console::Raise(console::err::kDiskNotReady);
    });
  }

  void ExpectPlacesUnchanged() {
    pc::DosKernel& dos = test_.machine().kernel();
    EXPECT_EQ(dos.CurrentDrive(), 2);
    EXPECT_EQ(*dos.CurrentDirectory(0), "WORK");
    EXPECT_EQ(*dos.CurrentDirectory(4), "SUB");  // 4 = D:
  }

  DrivesMachine test_;
  FileServices services_{test_.machine()};
  int fatal_errors_ = 0;
};

// "D:DATA" is relative to D:'s own current directory and would be D:\SUB\DATA, which does not
// exist, while "D:..\DATA" goes up to the root first and is found. An unknown drive is a plain no,
// not an error.
TEST_F(DrivesTest, DirectoryExistsOnAnotherDriveLeavesDrivesAndDirectoriesAsTheyWere) {
  struct Case {
    const char* path;
    int16_t status;
  };
  for (const Case& c : {Case{"D:\\DATA", -1}, Case{"d:\\", -1}, Case{"D:DATA", 0},
                        Case{"D:..\\DATA", -1}, Case{"D:\\WORK", 0}, Case{"D:", 0},
                        Case{"C:\\WORK", -1}, Case{"Q:\\", 0}, Case{"Q:\\WORK", 0}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(services_.DirectoryExists(PathArgument(c.path)), c.status);
    ExpectPlacesUnchanged();
  }
}

// A ".." at the root stays at the root, so "\..\OUTSIDE" means C:\OUTSIDE, which does not exist,
// though a host directory of that name stands beside C. The paths that are found show that the
// extra ".." is dropped and not refused.
TEST_F(DrivesTest, PathsDoNotLeaveTheirDrive) {
  for (const char* path : {"\\..\\OUTSIDE", "D:\\..\\OUTSIDE", "..\\..\\OUTSIDE", "\\..\\C"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(services_.DirectoryExists(PathArgument(path)), 0);
    ExpectPlacesUnchanged();
  }
  EXPECT_EQ(services_.DirectoryExists(PathArgument("\\..\\..\\DATA")), -1);  // C:\DATA
  EXPECT_NE(services_.FileExists(PathArgument("\\..\\OUTSIDE\\SECRET.TXT")), -1);
  EXPECT_NE(services_.FileExists(PathArgument("D:\\..\\OUTSIDE\\SECRET.TXT")), -1);
  EXPECT_EQ(services_.FileExists(PathArgument("\\..\\FILE.DAT")), -1);  // C:\FILE.DAT
}

// A drive that is not ready fails the tests: their answer is the failed critical error's code,
// neither yes nor "no such entry", so that no step takes its files for missing.
TEST_F(DrivesTest, ADriveThatIsNotReadyFailsTheTestsWithoutEndingTheProgram) {
  constexpr auto kFailed = static_cast<int16_t>(pc::DosError::kFailOnInt24);
  EXPECT_EQ(services_.DirectoryExists(PathArgument("A:\\")), kFailed);
  EXPECT_EQ(services_.DirectoryExists(PathArgument("A:\\LOGS")), kFailed);
  EXPECT_EQ(services_.FileExists(PathArgument("A:\\LOGDIR.DAT")), kFailed);
  // The tests answer such an error with a hook of their own, so the fixture's hook must not have
  // run up to here; the one count expected at the end comes from the error raised by hand.
  EXPECT_EQ(fatal_errors_, 0);
  ExpectPlacesUnchanged();
  // The hook in place before is in place again.
  EXPECT_EQ(ErrorNumber([&] { test_.machine().RaiseCriticalError({}); }),
            console::err::kDiskNotReady);
  EXPECT_EQ(fatal_errors_, 1);
}

// Texts of every odd kind as data directories: each one the directory test accepts must be
// one under which the data files can be named, so that a file standing in it is found by
// appending its name, on a drive and nowhere else.
std::vector<std::string> OddDirectoryTexts() {
  // The fixed texts cover doubled and mixed slashes, characters that are no drive letter, device
  // names, wildcards, trailing dots and blanks, overlong names and bytes above 0x7F. Those with a
  // zero byte give their length, because a plain literal would end at it.
  std::vector<std::string> texts = {"/",
                                    "C:/",
                                    "C:\\/",
                                    "\\\\",
                                    "//",
                                    "\\/",
                                    "C:\\\\",
                                    "D:/\\",
                                    "\\DATA\\\\",
                                    "\\DATA//",
                                    "$:\\DATA",
                                    "#:\\DATA",
                                    "@:\\",
                                    "[:\\",
                                    "^:\\",
                                    "1:\\",
                                    " :\\",
                                    ":\\",
                                    "C::\\",
                                    "CC:\\",
                                    "Q:\\",
                                    "A:\\",
                                    "c:data",
                                    "D:DATA",
                                    "D:..\\..\\DATA",
                                    "\\.\\DATA\\.\\",
                                    "\\DATA\\..",
                                    "\\..\\OUTSIDE",
                                    "D:\\..\\OUTSIDE",
                                    "\\NUL",
                                    "\\NUL\\",
                                    "NUL",
                                    "CON",
                                    "\\CLOCK$",
                                    "\\DATA\\NUL",
                                    "\\DA*A",
                                    "\\DAT?",
                                    "\\DATA.",
                                    "\\DATA ",
                                    " \\DATA",
                                    "\\DATA\tX",
                                    std::string("\\DATA\0X", 7),
                                    std::string("\\\0", 2),
                                    std::string("C:\0\\", 4),
                                    std::string(300, '\\'),
                                    "\\" + std::string(200, 'A'),
                                    "\\DATA\\" + std::string(70, 'B'),
                                    "\\\xC7\xFC",
                                    "\\DATA\\\xFF"};
  // Every sequence of up to three pieces.
  const std::vector<std::string> pieces = {"C:",
                                           "D:",
                                           "$:",
                                           "q:",
                                           "\\",
                                           "/",
                                           ".",
                                           "..",
                                           "DATA",
                                           "sub",
                                           "WORK",
                                           "NUL",
                                           std::string(1, '\0'),
                                           " ",
                                           "*",
                                           ":"};
  // Sixteen pieces give 16 + 256 + 4096 = 4368 texts. Some are equal, as "." twice and "..", which
  // only repeats a check.
  for (const std::string& a : pieces) {
    texts.push_back(a);
    for (const std::string& b : pieces) {
      texts.push_back(a + b);
      for (const std::string& c : pieces) texts.push_back(a + b + c);
    }
  }
  return texts;
}

std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // The cast comes first because a signed char would make bytes from 0x80 on negative, and the
    // shift below would then index outside the digits. Byte 0xC7 is shown as \xC7.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back(c);
    } else {
      shown +=
          "\\x" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + "0123456789ABCDEF"[byte & 15];
    }
  }
  return shown;
}

TEST_F(DrivesTest, EveryDirectoryTheTestAcceptsHoldsTheFilesNamedUnderIt) {
  std::filesystem::create_directories(test_.host().path() / "C/NUL");
  for (const char* directory :
       {"C", "C/WORK", "C/DATA", "C/NUL", "D", "D/DATA", "D/SUB", "OUTSIDE"}) {
    // OUTSIDE gets the file too, so a path that left its drive would still find one. Only the
    // check of the host path further down can tell that case.
    test_.host().WriteFile(std::string(directory) + "/ACC.ESS", "list\r\n");
  }
  const std::filesystem::path drive_c = test_.host().path() / "C";
  const std::filesystem::path drive_d = test_.host().path() / "D";
  int accepted = 0;
  for (std::string text : OddDirectoryTexts()) {
    // Completed as the data directory is: a backslash at its end.
    if (text.empty() || text.back() != '\\') text.push_back('\\');
    SCOPED_TRACE(Printable(text));
    // A text that is refused, or that names the drive not ready, makes no promise and is skipped.
    // What matters is that a yes can be relied on.
    if (services_.DirectoryExists(PathArgument(Text(text))) != -1) continue;
    ++accepted;
    const Text file = Text(text) + "ACC.ESS";
    EXPECT_EQ(services_.FindFirst(PathArgument(file), 6), 0);
    EXPECT_EQ(services_.FileExists(PathArgument(file)), -1);
    // The search and the existence test must agree with the place the kernel gives the name on the
    // host, which has to lie under C or D.
    const auto host = test_.machine().kernel().HostPath(file.View());
    EXPECT_TRUE(host && (pc::IsWithin(*host, drive_c) || pc::IsWithin(*host, drive_d)))
        << host.value_or("(none)").string();
    ExpectPlacesUnchanged();
  }
  EXPECT_GT(accepted, 50);  // the table reaches the accepted kinds too
  EXPECT_EQ(fatal_errors_, 0);
}

// Unlike the two existence tests, these calls leave the console's hook in place, so its error
// passes out through them to the caller.
TEST_F(DrivesTest, ADriveThatIsNotReadyStaysFatalForTheOtherServices) {
  pc::FindRecord callers{};
  test_.machine().kernel().SetDiskTransferArea(&callers);
  EXPECT_EQ(ErrorNumber([&] { services_.FindFirst(PathArgument("A:\\ACC.ESS"), 6); }),
            console::err::kDiskNotReady);
  // The transfer area has to be put back even though FindFirst is left by an exception.
  EXPECT_EQ(test_.machine().kernel().DiskTransferArea(), &callers);
  EXPECT_EQ(ErrorNumber([&] { services_.SetAttributes(PathArgument("A:\\LOG.ON"), 7); }),
            console::err::kDiskNotReady);
  EXPECT_EQ(ErrorNumber([&] { services_.MakeDirectory(PathArgument("A:\\LOGDATA")); }),
            console::err::kDiskNotReady);
  // One for each call: none of them tries again after the error.
  EXPECT_EQ(fatal_errors_, 3);
}

}  // namespace
}  // namespace quillbex::dos
