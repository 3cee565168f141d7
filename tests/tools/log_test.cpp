/*
 * Runs the log, lastlog and access commands as subprocesses and compares their exit status, output
 * and messages with exact text. A table of logons is turned by Lines into name and accessed lines,
 * which PlainFile or ProtectedFile makes into a file's bytes, so the same records can be read in
 * either form, compressed, piped or merged. Tests that need damage pick or cut single lines out of
 * that list. For the log command, status 2 goes with bad arguments or a source that cannot be read
 * as a log, and 1 with records that do not read as whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "admin_runner.h"
#include "protect/protected_line.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;

struct Logon {
  std::string name;  // the name line
  // The hour runs from 0 to 23 and the month from 1 to 12; AccessedLine turns them into the
  // 12-hour clock and a month's name.
  int year, month, day, hour, minute;
};

// The accessed line the logon program writes for this date and time.
std::string AccessedLine(const Logon& logon) {
  // Sunday comes first because c_encoding counts the weekdays from Sunday as 0.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The weekday is worked out from the date, so a table entry cannot give the two in conflict. The
  // date must be a real one: sys_days counts 30 February on into March, while the line would still
  // print Feb 30.
  const std::chrono::year_month_day date{std::chrono::year{logon.year},
                                         std::chrono::month{static_cast<unsigned>(logon.month)},
                                         std::chrono::day{static_cast<unsigned>(logon.day)}};
  const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
  // Hours 0 and 12 both show as 12, told apart by AM and PM: 0:15 gives 12:15 AM, 12:30 gives
  // 12:30 PM, and 23:59 gives 11:59 PM.
  const int shown = logon.hour % 12 == 0 ? 12 : logon.hour % 12;
  char text[96];
  std::snprintf(text, sizeof text, "      accessed the computer on %s, %s %d, %d at  %d:%02d %s",
                kDays[weekday], kMonths[logon.month - 1], logon.day, logon.year, shown,
                logon.minute, logon.hour < 12 ? "AM" : "PM");
  return text;
}

std::vector<std::string> Lines(const std::vector<Logon>& logons) {
  std::vector<std::string> lines;
  for (const Logon& logon : logons) {
    lines.push_back(logon.name);
    lines.push_back(AccessedLine(logon));
  }
  return lines;
}

// The last line gets its CR LF too, so a test that wants a line without its end appends that line
// itself.
std::string PlainFile(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) data += line + "\r\n";
  return data;
}

// Oldest first, as a log grows. The entries take in the hour after midnight, the half hour after
// noon, two logons on one day and one name twice, which the filter and format tests rely on.
const std::vector<Logon> kLogons{{"JOHN SMITH", 2026, 12, 20, 0, 15},
                                 {"MARY JONES", 2026, 12, 21, 9, 5},
                                 {"JOHN SMITH", 2026, 12, 21, 12, 30},
                                 {"ANN LEE", 2026, 12, 22, 23, 59}};

class LogTest : public AdminToolTest {
 protected:
  void WriteGzip(const std::string& name, const std::string& data) {
    gzFile file = gzopen(Path(name).c_str(), "wb");
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, data.data(), static_cast<unsigned>(data.size())),
              static_cast<int>(data.size()));
    // Closing writes out what zlib still holds, so the file is complete only once this has
    // succeeded.
    ASSERT_EQ(gzclose(file), Z_OK);
  }
  // Both logs hold the same records, so a run with --plain and one without must give the same
  // answer.
  void WriteLogs(const std::vector<std::string>& lines) {
    WriteFile("LOG.ON", ProtectedFile(lines));
    WriteFile("LOGONS.LOG", PlainFile(lines));
  }
};

TEST_F(LogTest, NewestFirstInEachFormatFromEitherLog) {
  WriteLogs(Lines(kLogons));
  // The name column is as wide as the longest name shown, plus two spaces: "JOHN SMITH" is 10
  // wide, so "ANN LEE" gets 5 spaces after it.
  const std::string text =
      "ANN LEE     Tue 2026-12-22 23:59\n"
      "JOHN SMITH  Mon 2026-12-21 12:30\n"
      "MARY JONES  Mon 2026-12-21 09:05\n"
      "JOHN SMITH  Sun 2026-12-20 00:15\n";
  // The cut column stays in each row and is empty for a whole record; the JSON form writes null
  // there.
  const std::string csv =
      "name,weekday,date,time,cut\n"
      "ANN LEE,Tue,2026-12-22,23:59,\n"
      "JOHN SMITH,Mon,2026-12-21,12:30,\n"
      "MARY JONES,Mon,2026-12-21,09:05,\n"
      "JOHN SMITH,Sun,2026-12-20,00:15,\n";
  const std::string json =
      "[\n"
      " {\"name\": \"ANN LEE\", \"weekday\": \"Tue\", \"date\": \"2026-12-22\", \"time\": "
      "\"23:59\", \"timestamp\": \"2026-12-22T23:59:00\", \"cut\": null},\n"
      " {\"name\": \"JOHN SMITH\", \"weekday\": \"Mon\", \"date\": \"2026-12-21\", \"time\": "
      "\"12:30\", \"timestamp\": \"2026-12-21T12:30:00\", \"cut\": null},\n"
      " {\"name\": \"MARY JONES\", \"weekday\": \"Mon\", \"date\": \"2026-12-21\", \"time\": "
      "\"09:05\", \"timestamp\": \"2026-12-21T09:05:00\", \"cut\": null},\n"
      " {\"name\": \"JOHN SMITH\", \"weekday\": \"Sun\", \"date\": \"2026-12-20\", \"time\": "
      "\"00:15\", \"timestamp\": \"2026-12-20T00:15:00\", \"cut\": null}\n"
      "]\n";
  // The directory, a file name in the wrong case and the plain log must all give the same rows;
  // "log.on" has to find LOG.ON.
  for (const std::string source : {".", "log.on", "LOGONS.LOG"}) {
    const bool plain = source == "LOGONS.LOG";
    // The first element spells out std::pair because the braced ones after it have no type of
    // their own and take the list's.
    for (const auto& [format, expected] : {std::pair{"text", text}, {"csv", csv}, {"json", json}}) {
      std::vector<std::string> args{"log", "--format", format, source};
      if (plain) args.push_back("--plain");
      const RunResult result = Run(args);
      EXPECT_EQ(result.status, 0) << source << ' ' << format << result.err;
      EXPECT_EQ(result.out, expected) << source << ' ' << format;
    }
  }
}

TEST_F(LogTest, FiltersByCountDateAndName) {
  WriteLogs(Lines(kLogons));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;  // of the rows shown, newest first
  };
  // The source "." comes first, and the words after it are name filters. A bound that is a bare
  // date takes in its whole day, and one with a time takes in that minute: until 2026-12-21T09:05
  // still shows the 09:05 logon. The count is applied last: with -n 1, until 2026-12-21 and Mary
  // Jones, counting first would keep only ANN LEE's row and then drop it.
  const std::vector<Case> cases{
      {{"-n", "2"}, {"ANN LEE", "JOHN SMITH"}},
      {{"-n", "0"}, {}},
      {{"--since", "2026-12-21"}, {"ANN LEE", "JOHN SMITH", "MARY JONES"}},
      {{"--until", "2026-12-21"}, {"JOHN SMITH", "MARY JONES", "JOHN SMITH"}},
      {{"--since", "2026-12-21", "--until", "2026-12-21"}, {"JOHN SMITH", "MARY JONES"}},
      {{"john smith"}, {"JOHN SMITH", "JOHN SMITH"}},
      {{"John Smith", "ann LEE"}, {"ANN LEE", "JOHN SMITH", "JOHN SMITH"}},
      {{"-n", "1", "--until", "2026-12-21", "Mary Jones"}, {"MARY JONES"}},
      {{"Nobody Here"}, {}},
      // One word is a first or a last name; several, the whole name line.
      {{"John"}, {"JOHN SMITH", "JOHN SMITH"}},
      {{"smith"}, {"JOHN SMITH", "JOHN SMITH"}},
      {{"jones", "Lee"}, {"ANN LEE", "MARY JONES"}},
      {{"Smith John"}, {}},
      {{"-2"}, {"ANN LEE", "JOHN SMITH"}},
      {{"--since", "2026-12-21 12:30"}, {"ANN LEE", "JOHN SMITH"}},
      {{"--until", "2026-12-21T09:05"}, {"MARY JONES", "JOHN SMITH"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"log", "--format", "csv", "."};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(c.args) << result.err;
    std::string expected = "name,weekday,date,time,cut\n";
    std::vector<std::string> shown;
    // Skips the header, which is 27 bytes with its line feed. With no rows the start equals the
    // size, the loop does not run and shown stays empty, as the cases with no names expect.
    std::size_t start = result.out.find('\n') + 1;
    while (start < result.out.size()) {
      // The name is what stands before the row's first comma: for a first row of ANN LEE, bytes 27
      // to 34. This works because no name in the table holds a comma or a quote.
      shown.push_back(result.out.substr(start, result.out.find(',', start) - start));
      start = result.out.find('\n', start) + 1;
    }
    EXPECT_EQ(shown, c.names) << ::testing::PrintToString(c.args);
  }
  // A day that does not exist, a date in another order, an unknown format and a negative count:
  // each is refused as a bad argument.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"log", ".", "--since", "2026-02-30"},
        {"log", ".", "--until", "22-12-2026"},
        {"log", ".", "--format", "xml"},
        {"log", ".", "-n", "-1"}}) {
    // Element 2 is the option at fault, so it names the case that failed.
    EXPECT_EQ(Run(bad).status, 2) << bad[2];
  }
  // A count out of range is refused in words a person reads at a glance.
  EXPECT_THAT(Run({"log", ".", "-n", "-1"}).err, HasSubstr("not in range 0 to 2147483647"));
}

TEST_F(LogTest, CutRecordsAreShownAsSuch) {
  const std::vector<std::string> lines = Lines(kLogons);
  // A name line whose accessed line never came, an accessed line without its name line, and
  // a last accessed line without its line end (the logon program stopped mid-record).
  std::vector<std::string> damaged{lines[0], lines[1], lines[3], "MARY JONES",
                                   lines[4], lines[5], lines[6]};
  // Rows keep the order of the file from its end: the MARY JONES line has no date to sort by and
  // stays between its neighbours. A missing name shows as "?" here and as an empty field in CSV.
  const std::string expected =
      "ANN LEE     Tue 2026-12-22 23:59  (cut: no line end)\n"
      "JOHN SMITH  Mon 2026-12-21 12:30\n"
      "MARY JONES                        (cut: no accessed line)\n"
      "?           Mon 2026-12-21 09:05  (cut: no name line)\n"
      "JOHN SMITH  Sun 2026-12-20 00:15\n";
  // The last line is added without CR LF in both forms, which makes the third record that is not
  // whole.
  std::string hidden = ProtectedFile(damaged) + protect::ProtectLine(lines[7]);
  std::string plain = PlainFile(damaged) + lines[7];
  WriteFile("LOG.ON", hidden);
  WriteFile("LOGONS.LOG", plain);
  for (const bool use_plain : {false, true}) {
    std::vector<std::string> args{"log", "."};
    if (use_plain) args.push_back("--plain");
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << use_plain;
    EXPECT_EQ(result.out, expected) << use_plain;
    EXPECT_THAT(result.err, HasSubstr("holds 3 records that are not whole")) << use_plain;
  }
  // A date filter leaves out what has no date; a name filter what has no name.
  EXPECT_EQ(Run({"log", ".", "--since", "2026-12-21", "--format", "csv"}).out,
            "name,weekday,date,time,cut\n"
            "ANN LEE,Tue,2026-12-22,23:59,no line end\n"
            "JOHN SMITH,Mon,2026-12-21,12:30,\n"
            ",Mon,2026-12-21,09:05,no name line\n");
  // The 09:05 accessed line was MARY JONES's in the full log, but with its name line gone nothing
  // ties it to her, so only the lone name line matches.
  EXPECT_EQ(Run({"log", ".", "mary jones", "--format", "csv"}).out,
            "name,weekday,date,time,cut\nMARY JONES,,,,no accessed line\n");

  // A line that restores to no text, and a name line cut at the very end.
  WriteFile("LOG.ON", ProtectedFile({lines[0], lines[1]}) + "\xFE\r\n" + ProtectedFile({lines[5]}) +
                          protect::ProtectLine(lines[4]));
  const RunResult corrupt = Run({"log", "LOG.ON", "--format", "csv"});
  EXPECT_EQ(corrupt.status, 1);
  // Four records from the end of the file back. The unreadable line does not take the accessed
  // line after it as its own, so each stands as a record without a name. Two faults in one record
  // are joined by a comma, which is why CSV quotes the field.
  EXPECT_EQ(corrupt.out,
            "name,weekday,date,time,cut\n"
            "JOHN SMITH,,,,\"no accessed line, no line end\"\n"
            ",Mon,2026-12-21,12:30,no name line\n"
            ",,,,\"no name line, corrupt line\"\n"
            "JOHN SMITH,Sun,2026-12-20,00:15,\n");
}

// A logon stopped while it wrote LOG.ON's last line leaves that protected line cut short, and
// a cut protected line restores to the end of its text: the end of the accessed line, never a
// name of its own, whether the line kept no line end or the next logon ended it.
TEST_F(LogTest, HiddenAccessedLineCutShortStaysWithItsNameLine) {
  const std::vector<std::string> lines = Lines(kLogons);
  // Stops after the last name line, so the cut line added below is what follows ANN LEE.
  const std::string whole = ProtectedFile({lines.begin(), lines.end() - 1});
  const std::string cut = protect::ProtectLine(lines[7]).substr(0, 40);
  // Makes sure the sample is the hard case: the cut line must restore to some text, and that text
  // must not begin with the spaces that open an accessed line. A line that did not restore would
  // turn into " " here and fail the check.
  ASSERT_FALSE(protect::RestoreLine(cut).value_or(" ").starts_with(" "));
  for (const bool ended : {false, true}) {
    WriteFile("LOG.ON", whole + cut + (ended ? "\r\n" : ""));
    const RunResult result = Run({"log", ".", "--format", "csv"});
    EXPECT_EQ(result.status, 1) << ended;
    // The row keeps ANN LEE and gives no date, though the cut line restores to some text. Without
    // the line end there are two faults, so the field is quoted.
    EXPECT_EQ(result.out, std::string("name,weekday,date,time,cut\n") +
                              (ended ? "ANN LEE,,,,unreadable accessed line\n"
                                     : "ANN LEE,,,,\"unreadable accessed line, no line end\"\n") +
                              "JOHN SMITH,Mon,2026-12-21,12:30,\n"
                              "MARY JONES,Mon,2026-12-21,09:05,\n"
                              "JOHN SMITH,Sun,2026-12-20,00:15,\n")
        << ended;
    EXPECT_THAT(result.err, HasSubstr("holds 1 record that is not whole")) << ended;
  }
}

// A log file is read in the form of its bytes, whatever its name: a rotated generation, a
// renamed copy, a compressed one, standard input.
TEST_F(LogTest, ALogFileIsReadInTheFormOfItsBytes) {
  const std::vector<std::string> lines = Lines(kLogons);
  // The names are crossed on purpose: the LOGONS.LOG name holds protected lines and the LOG.ON
  // name plain ones, so choosing the form by name would fail.
  WriteFile("LOGONS.LOG.1", ProtectedFile(lines));
  WriteFile("LOG.ON.1", PlainFile(lines));
  WriteGzip("LOG.ON.2.gz", ProtectedFile(lines));
  WriteGzip("logons.log.2.gz", PlainFile(lines));
  const std::string expected = Run({"log", "--format", "csv", "LOGONS.LOG.1"}).out;
  // The expected text comes from the tool itself, so this first makes sure that it holds real
  // rows; otherwise runs that all gave nothing would agree.
  ASSERT_THAT(expected, HasSubstr("ANN LEE,Tue,2026-12-22,23:59,\n"));
  // The last two name the form outright and agree with the bytes, so the option must change
  // nothing.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"LOG.ON.1"},
                                               {"LOG.ON.2.gz"},
                                               {"logons.log.2.gz"},
                                               {"--protected", "LOG.ON.2.gz"},
                                               {"--plain", "LOG.ON.1"}}) {
    std::vector<std::string> command{"log", "--format", "csv"};
    command.insert(command.end(), args.begin(), args.end());
    const RunResult result = Run(command);
    EXPECT_EQ(result.status, 0) << args.back() << result.err;
    EXPECT_EQ(result.out, expected) << args.back();
  }
  for (const std::string& input : {ProtectedFile(lines), PlainFile(lines)}) {
    const RunResult result = Run({"log", "--format", "csv", "-"}, input);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }
  // Standard input has no name ending in .gz, so the compression has to be known from the bytes.
  const RunResult piped = Run({"log", "--format", "csv", "-"}, ReadFile("LOG.ON.2.gz"));
  EXPECT_EQ(piped.out, expected);

  // A form forced against the bytes reads them so: every record then shows as cut.
  const RunResult forced = Run({"log", "--plain", "LOGONS.LOG.1"});
  EXPECT_EQ(forced.status, 1);
  // Bytes that read as no log's records are refused.
  WriteFile("notes.txt", "shopping\r\neggs\r\n3 apples\r\n");
  const RunResult neither = Run({"log", "notes.txt"});
  EXPECT_EQ(neither.status, 2);
  EXPECT_THAT(neither.err, HasSubstr("notes.txt: its lines read as no log's records"));

  // A compressed generation cut short: what it holds is read, and the cut said.
  const std::string gz = ReadFile("LOG.ON.2.gz");
  // A gzip file ends in 8 bytes of checksum and length, so dropping 12 takes the last 4 bytes of
  // the compressed data as well.
  WriteFile("cut.gz", gz.substr(0, gz.size() - 12));
  const RunResult cut = Run({"log", "--format", "csv", "cut.gz"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_THAT(cut.out, HasSubstr("ANN LEE"));
  EXPECT_THAT(cut.err, HasSubstr("cut.gz: its compressed data is cut short or corrupt"));
}

// Several sources, data directories and files mixed, merged newest first.
TEST_F(LogTest, SeveralSourcesAreMergedNewestFirst) {
  std::filesystem::create_directory(Path("a"));
  std::filesystem::create_directory(Path("b"));
  const std::vector<std::string> lines = Lines(kLogons);
  // Logons 0 and 2 go to a, 1 and 3 to b, so the merged rows must come from b, a, b, a in turn.
  // Reading one source after the other could not give that order.
  WriteFile("a/LOGONS.LOG", PlainFile({lines[0], lines[1], lines[4], lines[5]}));
  WriteFile("a/LOG.ON", ProtectedFile({lines[0], lines[1], lines[4], lines[5]}));
  WriteFile("b/LOGONS.LOG", PlainFile({lines[2], lines[3], lines[6], lines[7]}));
  WriteGzip("b.gz", ProtectedFile({lines[2], lines[3], lines[6], lines[7]}));
  const std::string all =
      "ANN LEE     Tue 2026-12-22 23:59\n"
      "JOHN SMITH  Mon 2026-12-21 12:30\n"
      "MARY JONES  Mon 2026-12-21 09:05\n"
      "JOHN SMITH  Sun 2026-12-20 00:15\n";
  // Plain and protected sources mix in one run: without --plain, a is read from its LOG.ON, while
  // b/LOGONS.LOG is read as the plain file it is.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--plain", "a/LOGONS.LOG", "b/LOGONS.LOG"},
        {"--plain", "a", "b"},
        {"a", "b.gz"},
        {"b/LOGONS.LOG", "a/LOG.ON"}}) {
    std::vector<std::string> command{"log"};
    command.insert(command.end(), args.begin(), args.end());
    const RunResult result = Run(command);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(args) << result.err;
    EXPECT_EQ(result.out, all) << ::testing::PrintToString(args);
  }
  // The name filter and the merge come before the count: ANN LEE's newer logon does not use up one
  // of the two.
  EXPECT_EQ(Run({"log", "-n", "2", "a", "b.gz", "smith"}).out,
            "JOHN SMITH  Mon 2026-12-21 12:30\n"
            "JOHN SMITH  Sun 2026-12-20 00:15\n");
  // With several sources CSV gains a source column before cut, which tells where the row came
  // from; with one source the header has no such column.
  EXPECT_EQ(Run({"log", "--format", "csv", "a", "b.gz", "-n", "1"}).out,
            "name,weekday,date,time,source,cut\nANN LEE,Tue,2026-12-22,23:59,b.gz,\n");
  // -1 is short for -n 1. The ISO form leaves out the weekday.
  EXPECT_EQ(Run({"log", "--time-format", "iso", "a", "b.gz", "-1"}).out,
            "ANN LEE  2026-12-22T23:59:00\n");
  // A source that cannot be read is an error, never an empty answer.
  const RunResult missing = Run({"log", "a", "b/LOGONS.LG"});
  EXPECT_EQ(missing.status, 2);
  // The directory a can be read, yet none of its rows are printed, so a partial answer is not
  // taken for the whole.
  EXPECT_EQ(missing.out, "");
  EXPECT_THAT(missing.err, HasSubstr("b/LOGONS.LG: cannot open: No such file or directory"));
}

TEST_F(LogTest, NameLinesWhoseProtectedFormHoldsALoneCarriageReturn) {
  // "e J" protects to F8 0D and "e aJ" to 0D F8 79: a lone CR at the end and at the start,
  // which ends no line of a protected file.
  ASSERT_EQ(protect::ProtectLine("e J"), "\xF8\r");
  ASSERT_EQ(protect::ProtectLine("e aJ"), "\r\xF8y");
  const std::vector<std::string> lines =
      Lines({{"e J", 1990, 8, 14, 9, 5}, {"e aJ", 1990, 8, 15, 12, 30}});
  // In the file the first line is F8 0D 0D 0A: the first CR belongs to the line, and only the CR
  // LF pair after it ends it. A reader that stopped at any CR would lose a byte here and find an
  // empty line before "e aJ".
  WriteFile("LOG.ON", ProtectedFile(lines));
  const RunResult result = Run({"log", "LOG.ON"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "e aJ  Wed 1990-08-15 12:30\n"
            "e J   Tue 1990-08-14 09:05\n");
}

TEST_F(LogTest, ControlBytesOfAnEditedLogNeverReachTheTerminal) {
  // The name line holds ESC ]0;X BEL, which a terminal takes as an order to set its title.
  WriteFile("LOGONS.LOG", PlainFile({"EVIL\x1B]0;X\x07", AccessedLine(kLogons[0])}));
  const RunResult result = Run({"log", "--plain", "."});
  // Each control byte comes out as four visible characters, such as \x1B, while the printable
  // bytes around it stay as they are.
  EXPECT_EQ(result.out, "EVIL\\x1B]0;X\\x07  Sun 2026-12-20 00:15\n");
}

TEST_F(LogTest, MissingLogAndSecrets) {
  // The work directory is still empty, so nothing marks it as a data directory.
  RunResult result = Run({"log", "."});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("no data directory"));
  // An access list, even an empty one, is enough to make this a data directory, so a log not yet
  // there is now an empty answer with status 0 and a message.
  WriteFile("ACC.ESS", "");
  result = Run({"log", "."});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr("no logon recorded yet"));
  EXPECT_EQ(Run({"log", "NONE.ON"}).status, 2);
  EXPECT_EQ(Run({"log", "nowhere/"}).status, 2);
  ASSERT_EQ(Run({"passnames", "PASS.WRD", "Topsecret", "Hunterx"}).status, 0);
  result = Run({"log", "--plain", "pass.wrd"});
  EXPECT_EQ(result.status, 1);
  // Looks through both outputs, since the text could come out in a message as well as in a row.
  EXPECT_THAT(result.out + result.err, ::testing::Not(HasSubstr("Topsecret")));
}

// A long log read both ways gives the same answer under every filter and format.
TEST_F(LogTest, LargeHiddenLogReadsAsThePlainOne) {
  const std::vector<std::string> names{"JOHN SMITH", "MARY JONES", "ANN LEE", "BOB STONE"};
  std::vector<Logon> logons;
  for (int i = 0; i < 20000; ++i) {
    // Days stop at 28, so the date exists in every month. For the last logon, i = 19999, the name
    // index is 139993 % 4 = 1, the year 2020 + 4, the month 1 + 59 % 12 = 12, the day 1 + 7 = 8
    // and the time 7:19.
    logons.push_back({names[static_cast<std::size_t>(i * 7 % 4)], 2020 + i / 4000, 1 + i / 334 % 12,
                      1 + i % 28, i % 24, i % 60});
  }
  WriteLogs(Lines(logons));
  for (const std::vector<std::string>& filter :
       {std::vector<std::string>{},
        {"-n", "500"},
        {"--since", "2022-03-01"},
        {"--since", "2021-01-01", "--until", "2021-06-30", "mary jones"},
        {"Ann Lee", "BOB stone"}}) {
    for (const std::string format : {"text", "csv", "json"}) {
      std::vector<std::string> args{"log", ".", "--format", format};
      args.insert(args.end(), filter.begin(), filter.end());
      const RunResult hidden = Run(args);
      // The same arguments now read LOGONS.LOG in place of LOG.ON.
      args.push_back("--plain");
      const RunResult plain = Run(args);
      EXPECT_EQ(hidden.status, 0) << hidden.err;
      EXPECT_EQ(hidden.out, plain.out) << ::testing::PrintToString(filter) << format;
      // Two empty answers would also be equal, so this makes sure that each filter lets rows
      // through; a CSV header alone is only 27 bytes.
      EXPECT_GT(hidden.out.size(), 100u) << ::testing::PrintToString(filter) << format;
    }
  }
  // The newest record is the last in the file, not the one with the highest date: the days start
  // again at 1 after each 28 logons, so i = 19991 has December 28, yet the answer is i = 19999
  // with December 8.
  const RunResult newest = Run({"log", ".", "-n", "1"});
  EXPECT_EQ(newest.out, "MARY JONES  Sun 2024-12-08 07:19\n");
}

TEST_F(LogTest, LastlogGivesEachListedNameItsLatestLogon) {
  WriteLogs(Lines(kLogons));
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "Mary Jones", "John Smith", "Bob Stone"}).status, 0);
  RunResult result = Run({"lastlog", "."});
  EXPECT_EQ(result.status, 0) << result.err;
  // Rows follow the order and spelling of the access list, matched to the log without regard to
  // case. ANN LEE has a logon but is not listed, so she has no row, and of JOHN SMITH's two logons
  // the later one counts.
  EXPECT_EQ(result.out,
            "Name        Latest logon\n"
            "Mary Jones  Mon 2026-12-21 09:05\n"
            "John Smith  Mon 2026-12-21 12:30\n"
            "Bob Stone   never\n");
  EXPECT_EQ(Run({"lastlog", ".", "--plain", "--format", "csv"}).out,
            "name,weekday,date,time\n"
            "Mary Jones,Mon,2026-12-21,09:05\n"
            "John Smith,Mon,2026-12-21,12:30\n"
            "Bob Stone,,,\n");
  EXPECT_THAT(Run({"lastlog", ".", "--format", "json"}).out,
              HasSubstr("{\"name\": \"Bob Stone\", \"weekday\": null, \"date\": null, "
                        "\"time\": null}"));

  // Without an access list every name passes: the names of the log.
  std::filesystem::remove(Path("ACC.ESS"));
  result = Run({"lastlog", "."});
  EXPECT_EQ(result.status, 0);
  // With no list to set the order, the names come as the log spells them, latest logon first, each
  // once.
  EXPECT_EQ(result.out,
            "Name        Latest logon\n"
            "ANN LEE     Tue 2026-12-22 23:59\n"
            "JOHN SMITH  Mon 2026-12-21 12:30\n"
            "MARY JONES  Mon 2026-12-21 09:05\n");
  EXPECT_THAT(result.err, HasSubstr("no access list"));
  EXPECT_EQ(Run({"lastlog", "nowhere"}).status, 2);

  // The log read missing while the other is there: no answer of "never".
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "John Smith"}).status, 0);
  std::filesystem::remove(Path("LOG.ON"));
  result = Run({"lastlog", "."});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr("./LOG.ON: no such file, though ./LOGONS.LOG is there"));

  // Each name "never" where no logon is recorded yet, and the missing log named.
  std::filesystem::remove(Path("LOGONS.LOG"));
  // LOG.ON is missing as before, but now no other log speaks of logons either, so the status turns
  // from 2 to 0.
  result = Run({"lastlog", "."});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Name        Latest logon\nJohn Smith  never\n");
  EXPECT_THAT(result.err, HasSubstr("no logon recorded yet: there is no ./LOG.ON"));
}

TEST_F(LogTest, AccessBatchFromStandardInputAndCsvList) {
  // The batch mixes CR LF and LF, holds an empty line that is passed over, and ends without a line
  // end; all three names must still arrive whole.
  RunResult result = Run({"access", "add", "ACC.ESS", "-"}, "John Smith\r\n\nMary Jones\nAnn Lee");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Run({"access", "list", "ACC.ESS", "--format", "csv"}).out,
            "first,last\nJohn,Smith\nMary,Jones\nAnn,Lee\n");

  const std::string before = ReadFile("ACC.ESS");
  result = Run({"access", "add", "ACC.ESS", "-"}, "Bob Stone\nBob  Stone\nJo3 Lee\nEve Ray\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("line 2: refused name key \"Bob  Stone\""));
  EXPECT_THAT(result.err, HasSubstr("line 3: refused name key \"Jo3 Lee\""));
  EXPECT_THAT(result.err, HasSubstr("2 lines refused"));
  // One bad line holds back the whole batch: Bob Stone and Eve Ray are not added either.
  EXPECT_EQ(ReadFile("ACC.ESS"), before);
  // Names come from standard input or from the arguments, not from both at once.
  EXPECT_EQ(Run({"access", "add", "ACC.ESS", "-", "Eve Ray"}).status, 2);
}

}  // namespace
}  // namespace quillbex::admin::testing
