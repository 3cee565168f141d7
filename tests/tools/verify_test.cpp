#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin_runner.h"
#include "protect/protected_line.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::vector<std::string> kRecords{
    "JOHN SMITH", "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM", "MARY JONES",
    "      accessed the computer on Wed, Aug 15, 1990 at 12:30 PM"};

std::string PlainLog(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) data += line + "\r\n";
  return data;
}

class VerifyTest : public AdminToolTest {
 protected:
  // The names as a host directory might spell them: DOS matches them without regard to case.
  void WriteLogs(const std::vector<std::string>& plain, const std::vector<std::string>& hidden) {
    WriteFile("logons.log", PlainLog(plain));
    WriteFile("Log.On", ProtectedFile(hidden));
  }
};

TEST_F(VerifyTest, AgreeingLogs) {
  WriteLogs(kRecords, kRecords);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "2 records agree\n");
}

// The logon program reads a file server's binary record and the text form; a value in neither
// form leaves the file without attributes to it, which verify points out.
TEST_F(VerifyTest, WarnsOfDosAttributesThatCannotBeRead) {
  WriteLogs(kRecords, kRecords);
  const std::string record("\0\0\5\0\5\0\0\0\x11\0\0\0\1\0\0\0\xcf\x4f\xfc\x71\x39\x93\xdd\x01",
                           24);
  ASSERT_EQ(setxattr(Path("logons.log").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0),
            0);
  ASSERT_EQ(setxattr(Path("Log.On").c_str(), "user.DOSATTRIB", "0x7", 3, 0), 0);
  RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("DOS attributes")));

  ASSERT_EQ(setxattr(Path("Log.On").c_str(), "user.DOSATTRIB", "seven", 5, 0), 0);
  result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0);  // a warning, not a failed comparison
  EXPECT_THAT(result.err, HasSubstr("warning: ./Log.On"
                                    ": its DOS attributes (user.DOSATTRIB) cannot be read"));
  EXPECT_THAT(result.err, Not(HasSubstr("logons.log")));
}

TEST_F(VerifyTest, PlainLogReadAsDosTextUpToItsEndMark) {
  WriteFile("LOGONS.LOG", PlainLog(kRecords) + "\x1A" + "trailing junk\r\n");
  WriteFile("LOG.ON", ProtectedFile(kRecords));
  EXPECT_EQ(Run({"verify", "."}).status, 0);
}

TEST_F(VerifyTest, EditedPlainLogShowsBothVersions) {
  std::vector<std::string> edited = kRecords;
  edited[3].replace(edited[3].find("12:30"), 5, "11:30");
  WriteLogs(edited, kRecords);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, StartsWith("1 record agrees\nrecord 2 differs\n"));
  EXPECT_THAT(result.out, HasSubstr("LOGONS.LOG accessed line: \"" + edited[3] + "\""));
  EXPECT_THAT(result.out, HasSubstr("LOG.ON accessed line: \"" + kRecords[3] + "\""));
}

TEST_F(VerifyTest, RecordMissingFromEitherLog) {
  WriteLogs(kRecords, {kRecords[0], kRecords[1]});
  RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, StartsWith("1 record agrees\nrecord 2 is missing from LOG.ON\n"));
  EXPECT_THAT(result.out, HasSubstr("LOGONS.LOG name line: \"MARY JONES\""));

  WriteLogs({kRecords[0], kRecords[1]}, kRecords);
  result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, StartsWith("1 record agrees\nrecord 2 is missing from LOGONS.LOG\n"));
  EXPECT_THAT(result.out, HasSubstr("LOG.ON name line: \"MARY JONES\""));
}

// Logs long enough that their records are not all searched cell by cell: a record that only
// one log holds is still named alone, and the records after it still agree, whether it stands
// in the middle or two stand far apart.
TEST_F(VerifyTest, RecordsMissingFromALongLog) {
  std::vector<std::string> lines;
  for (int i = 0; i < 260000; ++i) {
    lines.push_back("JOHN SMITH");
    lines.push_back("      accessed the computer, logon " + std::to_string(i));
  }
  WriteFile("LOG.ON", ProtectedFile(lines));
  const auto without = [&](std::initializer_list<int> records) {
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::find(records.begin(), records.end(), static_cast<int>(i / 2)) == records.end()) {
        plain.push_back(lines[i]);
      }
    }
    return PlainLog(plain);
  };
  const auto findings = [](const std::string& out) {
    std::vector<std::string> found;
    for (std::size_t at = out.find("record "); at != std::string::npos;
         at = out.find("\nrecord ", at + 1)) {
      const std::size_t from = out[at] == '\n' ? at + 1 : at;
      found.push_back(out.substr(from, out.find('\n', from) - from));
    }
    return found;
  };
  WriteFile("LOGONS.LOG", without({130000}));
  RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, StartsWith("259999 records agree\n"));
  EXPECT_EQ(findings(result.out),
            std::vector<std::string>{"record 130001 is missing from LOGONS.LOG"});

  WriteFile("LOGONS.LOG", without({100, 259900}));
  result = Run({"verify", "."});
  EXPECT_THAT(result.out, StartsWith("259998 records agree\n"));
  EXPECT_EQ(findings(result.out),
            (std::vector<std::string>{"record 101 is missing from LOGONS.LOG",
                                      "record 259901 is missing from LOGONS.LOG"}));
}

TEST_F(VerifyTest, MissingLogsAndDirectory) {
  // A directory with none of the data files is no data directory (a typo for it, say).
  RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr(".: no data directory: it holds none of LOG.ON, LOGONS.LOG"));

  // One with its access list but no logon yet agrees.
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "John Smith"}).status, 0);
  result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "0 records agree\n");

  WriteFile("LOGONS.LOG", "");
  result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("LOG.ON is missing"));

  EXPECT_EQ(Run({"verify", "no-such-directory"}).status, 2);
}

// A crash or a full disk in the middle of a logon leaves a record cut short in one log or both
// (the logon program ends its last line before the next record). Each is named where it
// stands, and the records after it are compared as usual.
struct CutCase {
  const char* name;
  std::string plain;
  std::string hidden;
  std::string report;  // what verify prints before the versions of the records
};
void PrintTo(const CutCase& value, std::ostream* out) { *out << value.name; }

class VerifyCutTest : public AdminToolTest, public ::testing::WithParamInterface<CutCase> {};

const std::string kJohn = kRecords[0];
const std::string kJohnAccessed = kRecords[1];
const std::string kMary = PlainLog({kRecords[2], kRecords[3]});
const std::string kMaryHidden = ProtectedFile({kRecords[2], kRecords[3]});
const std::string kJohnHidden = protect::ProtectLine(kJohn) + "\r\n";

TEST_P(VerifyCutTest, NamesTheCutRecordAndComparesTheRecordsAfterIt) {
  WriteFile("LOGONS.LOG", GetParam().plain);
  WriteFile("LOG.ON", GetParam().hidden);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, StartsWith(GetParam().report)) << result.out;
}

// Stopped while it wrote LOG.ON's accessed line, the last write of a logon: the cut protected
// line restores to the end of its text, which is still that record's, and no record of its own.
TEST_F(VerifyTest, AccessedLineCutAtTheEndOfTheHiddenLog) {
  const std::string cut = protect::ProtectLine(kJohnAccessed).substr(0, 40);
  WriteFile("LOGONS.LOG", kMary + PlainLog({kJohn, kJohnAccessed}));
  WriteFile("LOG.ON", kMaryHidden + kJohnHidden + cut);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "1 record agrees\nrecord 2 is cut in LOG.ON\n"
            "  LOGONS.LOG name line: \"JOHN SMITH\"\n"
            "  LOGONS.LOG accessed line: \"" +
                kJohnAccessed +
                "\"\n"
                "  LOG.ON name line: \"JOHN SMITH\"\n"
                "  LOG.ON accessed line: \"" +
                protect::RestoreLine(cut).value_or("(corrupt)") + "\"\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, VerifyCutTest,
    ::testing::Values(
        CutCase{"NameLineInTheHiddenLogOnly", kMary, kJohnHidden + kMaryHidden,
                "1 record agrees\nrecord 1 is missing from LOGONS.LOG and cut in LOG.ON\n"
                "  LOG.ON name line: \"JOHN SMITH\"\n  LOG.ON accessed line: (none)\n"},
        CutCase{"NameLineCutInBothLogs", "JOHN SM\r\n" + kMary,
                protect::ProtectLine(kJohn).substr(0, 4) + "\r\n" + kMaryHidden,
                "1 record agrees\nrecord 1 is cut in both logs\n"},
        // Killed between the two logs' name lines and their accessed lines: the same name line
        // stands alone in both, ended by the next record or not ended at all.
        CutCase{"SameNameLineAloneInBothLogs", PlainLog({kJohn}) + kMary, kJohnHidden + kMaryHidden,
                "1 record agrees\nrecord 1 is cut in both logs\n"},
        CutCase{"SameNameLineLastInBothLogsWithoutItsLineEnd", kMary + kJohn,
                kMaryHidden + protect::ProtectLine(kJohn),
                "1 record agrees\nrecord 2 is cut in both logs\n"},
        CutCase{"AccessedLineMissingFromTheHiddenLog", PlainLog({kJohn, kJohnAccessed}) + kMary,
                kJohnHidden + kMaryHidden, "1 record agrees\nrecord 1 is cut in LOG.ON\n"},
        CutCase{
            "AccessedLineCutInTheHiddenLog", PlainLog({kJohn, kJohnAccessed}) + kMary,
            kJohnHidden + protect::ProtectLine(kJohnAccessed).substr(0, 9) + "\r\n" + kMaryHidden,
            "1 record agrees\nrecord 1 is cut in LOG.ON\n"},
        CutCase{"AccessedLineCutInThePlainLog",
                PlainLog({kJohn, kJohnAccessed.substr(0, 20)}) + kMary,
                ProtectedFile({kJohn, kJohnAccessed}) + kMaryHidden,
                "1 record agrees\nrecord 1 is cut in LOGONS.LOG\n"},
        // Stopped while both logs' accessed lines were written, cut at different bytes.
        CutCase{"AccessedLineCutAtTheEndOfBothLogs",
                kMary + PlainLog({kJohn}) + kJohnAccessed.substr(0, 30),
                kMaryHidden + kJohnHidden + protect::ProtectLine(kJohnAccessed).substr(0, 40),
                "1 record agrees\nrecord 2 is cut in both logs\n"},
        // A whole record taken out of the plain log: the records on either side still agree.
        CutCase{"RecordRemovedFromThePlainLog", PlainLog({kJohn, kJohnAccessed}) + kMary,
                ProtectedFile({kJohn, kJohnAccessed}) + kMaryHidden +
                    ProtectedFile({kJohn, kJohnAccessed}),
                "2 records agree\nrecord 3 is missing from LOGONS.LOG\n"},
        CutCase{"RecordRemovedInTheMiddle", PlainLog({kJohn, kJohnAccessed, kJohn, kJohnAccessed}),
                ProtectedFile({kJohn, kJohnAccessed}) + kMaryHidden +
                    ProtectedFile({kJohn, kJohnAccessed}),
                "2 records agree\nrecord 2 is missing from LOGONS.LOG\n"}),
    [](const ::testing::TestParamInfo<CutCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace quillbex::admin::testing
