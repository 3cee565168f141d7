/*
 * Checks how Files reads and appends text files, by putting exact bytes on a test drive and
 * comparing the lines, error numbers or bytes that result. Two formats are told apart: plain text,
 * where the first 0x1A ends the file and NULs vanish, and protected text, where everything is data
 * except CR LF and a 0x1A that is the file's last byte. Reading cases are tables of bytes and
 * expected lines; shared fixture helpers open each file, read it to its end and close it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_test_support.h"
#include "dos/files.h"
#include "pc/kernel/host_attributes.h"
#include "support/test_machine.h"

namespace quillbex::dos {
namespace {

using console::err::kBadFileMode;
using console::err::kBadFileNumber;
using console::err::kFileAlreadyOpen;
using console::err::kFileNotFound;
using console::err::kInputPastEnd;
using console::err::kPathFileAccess;
using console::err::kPathNotFound;

// One file and what reading it must give: `bytes` is the whole content, and `lines` the expected
// lines without their line ends. With empty `lines` the very first read must fail.
struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

class TextFilesTest : public ::testing::Test {
 protected:
  // Reads every line with `read`, checking AtFileEnd before the first and after each, then
  // the read past the end.
  template <typename Read>
  void ExpectLines(const LinesCase& c, FileMode mode, Read read) {
    test_.drive_c().WriteFile("IN.TXT", c.bytes);
    files_.OpenFile("IN.TXT", 1, mode);
    // AtFileEnd gives -1 for true and 0 for false. It has to look ahead: after the line of
    // "abc\r\n\032" it must already say -1, though a 0x1A byte still follows.
    EXPECT_EQ(files_.AtFileEnd(1), c.lines.empty() ? -1 : 0) << "before the first line";
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(read(), Text(c.lines[i])) << "line " << i + 1;
      EXPECT_EQ(files_.AtFileEnd(1), i + 1 == c.lines.size() ? -1 : 0) << "after line " << i + 1;
    }
    // Asking again must not change the answer.
    EXPECT_EQ(files_.AtFileEnd(1), -1);
    EXPECT_EQ(ErrorNumber([&] { read(); }), kInputPastEnd);
    // Frees number 1 for the next case; a number still open is refused with kFileAlreadyOpen.
    files_.CloseAllFiles();
  }

  // Reads the whole lines block by block, then the last line, as the access list is scanned.
  void ExpectLinesInBlocks(const LinesCase& c) {
    test_.drive_c().WriteFile("IN.TXT", c.bytes);
    files_.OpenFile("IN.TXT", 1, FileMode::kProtectedInput);
    std::vector<std::string> lines;
    // An empty block means that no whole line is left, not that the file is at its end: "ab\r\ncd"
    // gives the block "ab\r\n", then an empty one, and "cd" is still to come.
    for (std::string_view block; !(block = files_.TakeWholeProtectedLines(1)).empty();) {
      EXPECT_EQ(block.substr(block.size() - 2), "\r\n");
      // As the block ends in CR LF, cutting at each CR LF uses it up, and no partial line is lost
      // when the next block replaces it.
      for (std::size_t end; (end = block.find("\r\n")) != std::string_view::npos;) {
        lines.emplace_back(block.substr(0, end));
        block.remove_prefix(end + 2);
      }
    }
    // Blocks and single lines share one read position, so this goes on right after the last block.
    // A file that ends in CR LF has nothing left here and gives nullopt.
    if (const auto last = files_.NextProtectedLine(1)) lines.emplace_back(*last);
    EXPECT_EQ(lines, c.lines) << "in blocks";
    EXPECT_EQ(files_.NextProtectedLine(1), std::nullopt);
    files_.CloseAllFiles();
  }

  // Declared before files_, which is built from its machine and so must be constructed after it
  // and destroyed before it.
  testing::TestMachine test_;
  Files files_{test_.machine()};
};

TEST_F(TextFilesTest, ReadFileLine) {
  // A CR ends a plain line with or without an LF after it, so "abc\r\r\n" is "abc" and an empty
  // line, while a lone LF stays in its line. The explicit length 8 keeps the literal from ending
  // at its first NUL.
  const std::vector<LinesCase> cases = {
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\032xyz\r\n", {"abc"}},
      {"abc\r\n\032", {"abc"}},
      {std::string("a\0b\r\n\0\r\n", 8), {"ab", ""}},
      {"a\nb\r\n\r\n", {"a\nb", ""}},
      {"abc\r\r\n", {"abc", ""}},
      {"abc\r", {"abc"}},
      {"", {}},
      {"\032", {}},
      {std::string(2000, 'x') + "\r\nend", {std::string(2000, 'x'), "end"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 20)));
    ExpectLines(c, FileMode::kInput, [&] { return files_.ReadFileLine(1); });
  }
}

TEST_F(TextFilesTest, ReadProtectedLine) {
  // Only the pair CR LF ends a protected line, so a lone CR or LF is kept. A 0x1A is dropped just
  // as the last byte of the file: "\032\032" is one line holding a single 0x1A, and "\032" is no
  // line at all.
  std::vector<LinesCase> cases = {
      {"ab\rc\r\n", {"ab\rc"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"a\032b\r\n", {"a\032b"}},
      {"ab\r\n\032cd\r\n", {"ab", "\032cd"}},
      {"ab\r\n\032", {"ab"}},
      {"ab\032", {"ab"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\r", {"ab\r"}},
      {"ab\n\r\n", {"ab\n"}},
      {"\032\032", {"\032"}},
      {"\032ab\r\n", {"\032ab"}},
      {"\r\n\r\n", {"", ""}},
      {"\032", {}},
      {"", {}},
      {std::string(1000, '\032') + "\r\n", {std::string(1000, '\032')}},
  };
  // Lines across the reads taken from DOS: a CR LF split between two of them, a line longer than
  // one, and the longest line a text can hold.
  std::string long_file;
  std::vector<std::string> long_lines;
  // The lengths run 0, 37, 74, 10 and so on; as 101 is prime, each from 0 to 100 comes once in 101
  // lines, which puts the CR LF pairs at irregular offsets.
  for (int i = 0; long_file.size() < 200000; ++i) {
    long_lines.push_back(
        std::string(static_cast<std::size_t>(i * 37 % 101), static_cast<char>('a' + i % 26)));
    long_file += long_lines.back() + "\r\n";
  }
  // Only the last of the 32768 CRs belongs to the line end; a reader that stopped at the first CR
  // would cut the line short.
  long_lines.push_back(std::string(32767, '\r'));
  long_file += long_lines.back() + "\r\n";
  long_lines.push_back(std::string(32766, 'z'));
  long_file += long_lines.back() + "\r\n";
  long_lines.push_back(std::string(7000, 'y'));  // the last line, without CR LF
  long_file += long_lines.back();
  cases.push_back({long_file, long_lines});
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 20)));
    // Three ways of reading must agree on the same bytes: lines with an error at the end, lines
    // with nullopt at the end, and blocks.
    ExpectLines(c, FileMode::kProtectedInput, [&] { return files_.ReadProtectedLine(1); });
    ExpectLines(c, FileMode::kProtectedInput, [&] {
      const auto line = files_.NextProtectedLine(1);
      if (!line) console::Raise(kInputPastEnd);  // as ReadProtectedLine does
      return Text(*line);
    });
    ExpectLinesInBlocks(c);
  }
}

// A text holds at most 32767 characters. One more must raise kIllegalCall whether the line ends in
// CR LF or with the file, and the short line before it must still be readable.
TEST_F(TextFilesTest, AProtectedLineLongerThanATextIsError5) {
  for (const std::string& bytes :
       {std::string(32768, 'x') + "\r\n", std::string(32768, 'x'), std::string(100000, 'x')}) {
    test_.drive_c().WriteFile("IN.TXT", "ab\r\n" + bytes);
    files_.OpenFile("IN.TXT", 1, FileMode::kProtectedInput);
    EXPECT_EQ(files_.NextProtectedLine(1), "ab");
    EXPECT_EQ(ErrorNumber([&] { files_.NextProtectedLine(1); }), console::err::kIllegalCall);
    files_.CloseAllFiles();
    files_.OpenFile("IN.TXT", 1, FileMode::kProtectedInput);
    EXPECT_EQ(files_.TakeWholeProtectedLines(1), "ab\r\n");
    // Either call may raise: TakeWholeProtectedLines itself, or NextProtectedLine after an empty
    // block. A non-empty block would raise nothing and fail the check.
    EXPECT_EQ(ErrorNumber([&] {
                if (files_.TakeWholeProtectedLines(1).empty()) files_.NextProtectedLine(1);
              }),
              console::err::kIllegalCall);
    files_.CloseAllFiles();
  }
  test_.drive_c().WriteFile("IN.TXT", std::string(32767, 'x') + "\032");  // the mark is no data
  files_.OpenFile("IN.TXT", 1, FileMode::kProtectedInput);
  EXPECT_EQ(files_.NextProtectedLine(1)->size(), 32767u);
  EXPECT_EQ(files_.NextProtectedLine(1), std::nullopt);
  files_.CloseAllFiles();
}

TEST_F(TextFilesTest, ATextLineLongerThanATextIsError5) {
  // NUL bytes are not kept, so they do not count towards the length.
  std::string with_nuls;
  // 65534 bytes that read as 32767 characters, the longest line allowed; a limit on the bytes read
  // would refuse them.
  for (int i = 0; i < 32767; ++i) with_nuls += std::string("x\0", 2);
  test_.drive_c().WriteFile("IN.TXT", with_nuls + "\r\nnext\r\n");
  files_.OpenFile("IN.TXT", 1, FileMode::kInput);
  EXPECT_EQ(files_.ReadFileLine(1).Length(), 32767);
  EXPECT_EQ(files_.ReadFileLine(1), Text("next"));
  files_.CloseAllFiles();
  for (const std::string& bytes : {std::string(32768, 'x'), std::string(32768, 'x') + "\r\n",
                                   std::string(3'000'000, 'x') + "\r\n"}) {
    test_.drive_c().WriteFile("IN.TXT", "ab\r\n" + bytes);
    files_.OpenFile("IN.TXT", 1, FileMode::kInput);
    EXPECT_EQ(files_.ReadFileLine(1), Text("ab"));
    EXPECT_EQ(ErrorNumber([&] { files_.ReadFileLine(1); }), console::err::kIllegalCall);
    files_.CloseAllFiles();
  }
}

TEST_F(TextFilesTest, OpenFileErrors) {
  test_.drive_c().WriteFile("IN.TXT", "abc\r\n");
  std::filesystem::create_directory(test_.drive_c().path() / "SUB");
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("MISSING.TXT", 1, FileMode::kInput); }),
            kFileNotFound);
  // A missing file is tried with kInput above and not here, since kAppend creates it.
  for (const FileMode mode : {FileMode::kInput, FileMode::kAppend, FileMode::kBinary}) {
    EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("\\NODIR\\IN.TXT", 1, mode); }), kPathNotFound);
    EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("SUB", 1, mode); }), kPathFileAccess);
  }
  // File numbers run from 1 to 255, so 0 and 256 are refused and 255 opens.
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("IN.TXT", 0, FileMode::kInput); }), kBadFileNumber);
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("IN.TXT", 256, FileMode::kInput); }), kBadFileNumber);
  files_.OpenFile("IN.TXT", 255, FileMode::kInput);
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("IN.TXT", 255, FileMode::kInput); }),
            kFileAlreadyOpen);
  // The refused second open must leave the first one usable and still at its first line.
  EXPECT_EQ(files_.ReadFileLine(255), Text("abc"));
}

TEST_F(TextFilesTest, FileNumbersAndModes) {
  test_.drive_c().WriteFile("IN.TXT", "abc\r\n");
  // A number that is out of range or not open gives kBadFileNumber; an open one used against its
  // mode gives kBadFileMode.
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileLine(1); }), kBadFileNumber);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileLine(0); }), kBadFileNumber);
  EXPECT_EQ(ErrorNumber([&] { files_.AtFileEnd(300); }), kBadFileNumber);
  files_.OpenFile("IN.TXT", 1, FileMode::kInput);
  files_.OpenFile("OUT.LOG", 2, FileMode::kAppend);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileLine(2); }), kBadFileMode);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadProtectedLine(2); }), kBadFileMode);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadProtectedLine(1); }), kBadFileMode);
  EXPECT_EQ(ErrorNumber([&] { files_.AtFileEnd(2); }), kBadFileMode);
  EXPECT_EQ(ErrorNumber([&] { files_.WriteFileLine(1, "x"); }), kBadFileMode);
  files_.CloseAllFiles();
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileLine(1); }), kBadFileNumber);
  EXPECT_EQ(ErrorNumber([&] { files_.WriteFileLine(2, "x"); }), kBadFileNumber);
  files_.OpenFile("IN.TXT", 2, FileMode::kInput);  // the numbers are free again
  EXPECT_EQ(files_.ReadFileLine(2), Text("abc"));
}

// A file's bytes before and after one line, "new", is written to it in `mode`.
struct AppendCase {
  FileMode mode;
  std::string before;
  std::string after;
};

TEST_F(TextFilesTest, AppendStartsAtTheEndOrAtAMarkInTheLast128Bytes) {
  const std::string long_tail(200, 'a');
  // With kAppend, writing starts at the first 0x1A in the last 128 bytes and drops what follows.
  // Two cases fix the window: of 201 bytes it starts at offset 73, so the mark at 0 stays; of 200
  // + 1 + 127 = 328 it starts at 200, exactly on the mark.
  const std::vector<AppendCase> cases = {
      {FileMode::kAppend, "", "new\r\n"},
      {FileMode::kAppend, "abc\r\n", "abc\r\nnew\r\n"},
      {FileMode::kAppend, "abc\r\n\032", "abc\r\nnew\r\n"},
      {FileMode::kAppend, "abc\032def\r\n\032", "abcnew\r\n"},
      {FileMode::kAppend, "\032" + long_tail, "\032" + long_tail + "new\r\n"},
      {FileMode::kAppend, long_tail + "\032" + long_tail.substr(0, 127), long_tail + "new\r\n"},
      // A protected file keeps every 0x1A of its lines; only a final one, which its reader
      // ignores, is written over.
      {FileMode::kAppendAtEnd, "abc\032", "abcnew\r\n"},
      {FileMode::kAppendAtEnd, "a\032b\r\n\032", "a\032b\r\nnew\r\n"},
      {FileMode::kAppendAtEnd, "a\032b\r\n", "a\032b\r\nnew\r\n"},
      {FileMode::kAppendAtEnd, "\032\032\r\n\032x", "\032\032\r\n\032xnew\r\n"},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before.substr(0, 20)));
    test_.drive_c().WriteFile("OUT.LOG", c.before);
    files_.OpenFile("OUT.LOG", 3, c.mode);
    files_.WriteFileLine(3, "new");
    files_.CloseAllFiles();
    EXPECT_EQ(test_.drive_c().ReadFile("OUT.LOG"), c.after);
  }
}

TEST_F(TextFilesTest, AppendCreatesAMissingFileAndKeepsWriting) {
  files_.OpenFile("LOG.ON", 2, FileMode::kAppendAtEnd);
  files_.OpenFile("LOGONS.LOG", 3, FileMode::kAppend);
  // Both bytes are written as they are, before the line's own CR LF, and the 0x1A does not move
  // where "two" goes.
  files_.WriteFileLine(2, Text("\032\r"));
  files_.WriteFileLine(3, "JOHN SMITH");
  files_.WriteFileLine(3, "");
  files_.WriteFileLine(2, "two");
  files_.CloseAllFiles();
  EXPECT_EQ(test_.drive_c().ReadFile("LOG.ON"), "\032\r\r\ntwo\r\n");
  EXPECT_EQ(test_.drive_c().ReadFile("LOGONS.LOG"), "JOHN SMITH\r\n\r\n");
}

TEST_F(TextFilesTest, AppendToAReadOnlyFileIsRefused) {
  test_.drive_c().WriteFile("OUT.LOG", "abc\r\n");
  // 0x01 is the DOS read-only attribute. The open itself must fail, not the first write.
  ASSERT_FALSE(pc::WriteHostAttributes(test_.drive_c().path() / "OUT.LOG", 0x01));
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("OUT.LOG", 1, FileMode::kAppend); }),
            kPathFileAccess);
  EXPECT_EQ(ErrorNumber([&] { files_.OpenFile("OUT.LOG", 1, FileMode::kAppendAtEnd); }),
            kPathFileAccess);
  // Opening number 1 works here, so the refused opens have not kept it.
  files_.OpenFile("OUT.LOG", 1, FileMode::kInput);
  EXPECT_EQ(files_.ReadFileLine(1), Text("abc"));
}

}  // namespace
}  // namespace quillbex::dos
