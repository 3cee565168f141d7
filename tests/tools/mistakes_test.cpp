// Mistaken invocations and hostile files: each gives its error and status, never an empty
// answer with status 0, never a wait for ever, never an abort.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One record is two lines, a name and then its access line. They carry no line ends, so the same
// pair can be given to PlainFile and to ProtectedFile.
const std::vector<std::string> kRecord{
    "JOHN SMITH", "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM"};

// Ends each line with CRLF, the last one too, so the results of several calls can be joined, as
// LongLine does. No lines give an empty file.
std::string PlainFile(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) data += line + "\r\n";
  return data;
}

// One row of the table below. The test hands its own fixture to prepare, runs the tool with args,
// then compares the exit status exactly and looks for message anywhere in the error stream.
struct Mistake {
  const char* name;
  // A std::function, so that a plain function such as Drive fits as well as a lambda that supplies
  // the name Fifo or Unreadable needs.
  std::function<void(AdminToolTest&)> prepare;
  std::vector<std::string> args;
  int status;
  std::string message;  // in the error stream
  // Set by the cases that take a path's permissions away: a process that may override them, as
  // root may, would read the path all the same. It stands last with a default, so other cases
  // leave it out of their braces.
  bool without_read_override = false;
};
// gtest finds this by argument-dependent lookup and shows the case's name beside the parameter.
// The test's own name carries just an index, and without this function the struct would be printed
// as raw bytes.
void PrintTo(const Mistake& value, std::ostream* out) { *out << value.name; }

// Path and WriteFile are made public here because the functions that prepare a case are not
// members. They receive the base class and cast it to this one to reach the two.
class MistakeTest : public AdminToolTest, public ::testing::WithParamInterface<Mistake> {
 public:
  using AdminToolTest::Path;
  using AdminToolTest::WriteFile;
};

// A drive laid out as a new one is, its data directory holding both logs and an access list.
void Drive(AdminToolTest& test) {
  // The cast is unchecked. It holds because prepare is called from a MistakeTest, which passes
  // itself; a fixture of another class would make it undefined behaviour.
  auto& t = static_cast<MistakeTest&>(test);
  fs::create_directories(t.Path("drive/LOGDATA"));
  // The data files go below LOGDATA and none beside it: the cases that name the drive's root
  // depend on finding no log there.
  t.WriteFile("drive/LOGDATA/LOGONS.LOG", PlainFile(kRecord));
  t.WriteFile("drive/LOGDATA/LOG.ON", ProtectedFile(kRecord));
  t.WriteFile("drive/LOGDATA/ACC.ESS", ProtectedFile({"John Smith"}));
}

// No process opens the other end, so a plain blocking open for reading would wait for ever. Mode
// 0600 lets the owner open it, so the refusal must come from the kind of file. A failed ASSERT
// leaves only this function, not the test that called it.
void MakeFifo(AdminToolTest& test, const std::string& name) {
  ASSERT_EQ(::mkfifo(static_cast<MistakeTest&>(test).Path(name).c_str(), 0600), 0);
}

// Adds a FIFO to a complete drive. The name must still be free, since mkfifo fails on an existing
// path; DataFifo is for names that Drive has already taken.
void Fifo(AdminToolTest& test, const std::string& name) {
  Drive(test);
  MakeFifo(test, name);
}

// A data file of the drive replaced by a FIFO.
void DataFifo(AdminToolTest& test, const std::string& name) {
  Drive(test);
  // The file has to go first: mkfifo does not replace an existing one but fails with EEXIST.
  fs::remove(static_cast<MistakeTest&>(test).Path(name));
  MakeFifo(test, name);
}

// Makes a file of 20 GiB (20 * 2^30 = 21474836480 bytes) that is one hole: it reads as zeros and
// takes next to no disk space. resize_file needs an existing file, hence the empty one. Without
// ULL the shift would overflow an int. Drive is not called, so the file stands alone.
void Sparse(AdminToolTest& test, const std::string& name) {
  auto& t = static_cast<MistakeTest&>(test);
  t.WriteFile(name, "");
  fs::resize_file(t.Path(name), 20ULL << 30);
}

// Overwrites the plain log that Drive has just written, so Drive must run first; LOG.ON stays
// whole. The new log is a whole record, one line of 32768 characters, and a second whole record
// that can be reached only by reading on past the long line.
void LongLine(AdminToolTest& test) {
  Drive(test);
  auto& t = static_cast<MistakeTest&>(test);
  t.WriteFile("drive/LOGDATA/LOGONS.LOG",
              PlainFile(kRecord) + std::string(32768, 'x') + "\r\n" + PlainFile(kRecord));
}

// Mode 0 on a file stops its opening. On a directory it stops both listing and passing through, so
// with "drive" closed even the path drive/LOGDATA cannot be looked up. The permissions go last, as
// Drive still has to write below the path.
void Unreadable(AdminToolTest& test, const std::string& name) {
  Drive(test);
  ::chmod(static_cast<MistakeTest&>(test).Path(name).c_str(), 0);
}

// Expected of log, lastlog and verify alike when they are given the drive's root.
const std::string kDataFiles = "no data directory: it holds none of LOG.ON, LOGONS.LOG";

// The order matters: the files must exist and the override flag must be set before Run. gtest
// builds a new fixture for each case, so neither carries over to the next.
TEST_P(MistakeTest, GivesItsErrorAndStatus) {
  const Mistake& mistake = GetParam();
  mistake.prepare(*this);
  without_read_override = mistake.without_read_override;
  const RunResult result = Run(mistake.args);
  EXPECT_EQ(result.status, mistake.status) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr(mistake.message));
  // Required of every case, those with status 1 included: the error stream has to open with the
  // tool's name, whether the message concerns a file or the usage.
  EXPECT_THAT(result.err, ::testing::StartsWith("quillbex-admin: "));
}

// Status 2 is expected wherever the command refuses its arguments or its input. The two LongLine
// cases expect 1, as the log is still read but something in it is not whole. A new case needs a
// prepare that builds each path its args count on, since nothing is left from other cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, MistakeTest,
    ::testing::Values(
        // The drive's root for its data directory, in every command that takes one.
        Mistake{"LogOnTheDriveRoot", Drive, {"log", "drive"}, 2, kDataFiles},
        Mistake{"PlainLogOnTheDriveRoot",
                Drive,
                {"log", "--plain", "drive"},
                2,
                "drive/LOGDATA does: is that the data directory?"},
        Mistake{"LastlogOnTheDriveRoot", Drive, {"lastlog", "drive"}, 2, kDataFiles},
        Mistake{"VerifyOnTheDriveRoot", Drive, {"verify", "drive"}, 2, kDataFiles},
        // Failures to read named for what they are.
        Mistake{"VerifyOnAFile",
                Drive,
                {"verify", "drive/LOGDATA/LOG.ON"},
                2,
                "drive/LOGDATA/LOG.ON: not a directory"},
        Mistake{"VerifyOnNothing",
                Drive,
                {"verify", "drive/LOGDAT"},
                2,
                "drive/LOGDAT: no such directory"},
        Mistake{"VerifyUnreadableDirectory",
                [](AdminToolTest& test) { Unreadable(test, "drive/LOGDATA"); },
                {"verify", "drive/LOGDATA"},
                2,
                "Permission denied",
                true},
        Mistake{"VerifyBelowAnUnsearchableDirectory",
                [](AdminToolTest& test) { Unreadable(test, "drive"); },
                {"verify", "drive/LOGDATA"},
                2,
                "drive/LOGDATA: cannot read: Permission denied",
                true},
        Mistake{"LogUnreadableLog",
                [](AdminToolTest& test) { Unreadable(test, "drive/LOGDATA/LOG.ON"); },
                {"log", "drive/LOGDATA"},
                2,
                "drive/LOGDATA/LOG.ON: cannot open: Permission denied",
                true},
        Mistake{"LastlogUnreadableAccessList",
                [](AdminToolTest& test) { Unreadable(test, "drive/LOGDATA/ACC.ESS"); },
                {"lastlog", "drive/LOGDATA"},
                2,
                "ACC.ESS: cannot open: Permission denied",
                true},
        Mistake{"LogNothing",
                Drive,
                {"log", "drive/LOGDATA/LOG.NO"},
                2,
                "drive/LOGDATA/LOG.NO: cannot open: No such file or directory"},
        Mistake{"LogThroughAFile", Drive, {"log", "drive/LOGDATA/LOG.ON/x"}, 2, "Not a directory"},
        // Files that are no regular files are refused at once, never waited on.
        Mistake{"LogOfAFifo",
                [](AdminToolTest& test) { Fifo(test, "fifo"); },
                {"log", "fifo"},
                2,
                "fifo: not a regular file (a FIFO)"},
        Mistake{"LogOfADirectorysFifo",
                [](AdminToolTest& test) { DataFifo(test, "drive/LOGDATA/LOG.ON"); },
                {"log", "drive/LOGDATA"},
                2,
                "not a regular file"},
        Mistake{"LastlogOfAFifoList",
                [](AdminToolTest& test) { DataFifo(test, "drive/LOGDATA/ACC.ESS"); },
                {"lastlog", "drive/LOGDATA"},
                2,
                "not a regular file"},
        Mistake{"AccessListOfAFifo",
                [](AdminToolTest& test) { Fifo(test, "fifo"); },
                {"access", "list", "fifo"},
                2,
                "not a regular file"},
        Mistake{"SettingsOfAFifo",
                [](AdminToolTest& test) { Fifo(test, "fifo"); },
                {"settings", "fifo"},
                2,
                "not a regular file"},
        Mistake{"AccessListOfADevice",
                Drive,
                {"access", "list", "/dev/zero"},
                2,
                "/dev/zero: not a regular file (a character device)"},
        Mistake{"SettingsOfADevice", Drive, {"settings", "/dev/zero"}, 2, "not a regular file"},
        Mistake{"AccessAddToADevice",
                Drive,
                {"access", "add", "/dev/zero", "Ann Lee"},
                2,
                "not a regular file"},
        // Files too large for their form are refused without reading them whole.
        Mistake{"AccessListOfAHugeFile",
                [](AdminToolTest& test) { Sparse(test, "huge"); },
                {"access", "list", "huge"},
                2,
                "huge: holds more than"},
        Mistake{"SettingsWrittenToAHugeFile",
                [](AdminToolTest& test) { Sparse(test, "huge"); },
                {"settings", "huge", "--max-first", "9"},
                2,
                "huge: holds more than"},
        Mistake{"LogOfAHugeFileOfZeros",
                [](AdminToolTest& test) { Sparse(test, "huge"); },
                {"log", "huge"},
                2,
                "huge: its lines read as no log's records"},
        // Usage errors, said as every message is.
        Mistake{
            "NoSource", Drive, {"log"}, 2, "SOURCE is required (see quillbex-admin log --help)"},
        Mistake{"NoCommand", Drive, {}, 2, "quillbex-admin --help"},
        Mistake{"NotATime",
                Drive,
                {"log", "--since", "soon", "drive/LOGDATA"},
                2,
                "--since soon is not a time"},
        Mistake{"SourceAfterNames",
                Drive,
                {"log", "drive/LOGDATA", "smith", "drive/x.gz"},
                2,
                "drive/x.gz follows the names"},
        // A line longer than any log holds: named, and the rest read.
        Mistake{"PlainLogWithALongLine",
                LongLine,
                {"log", "--plain", "drive/LOGDATA"},
                1,
                "holds 1 record that is not whole"},
        Mistake{"VerifyWithALongLine", LongLine, {"verify", "drive/LOGDATA"}, 1, ""}));

// The counterpart to the huge files refused above: here 20 GiB is no error, and the settings are
// shown with status 0. The whole file reads as zeros, which agrees with the 0 expected for
// MaxFirstLen.
TEST_F(AdminToolTest, HugeSparseProgramFileShowsItsSettings) {
  WriteFile("QUILLBEX.EXE", "");
  fs::resize_file(Path("QUILLBEX.EXE"), 20ULL << 30);
  const RunResult result = Run({"settings", "QUILLBEX.EXE"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("MaxFirstLen 0\n"));
}

}  // namespace
}  // namespace quillbex::admin::testing
