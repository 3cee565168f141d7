/*
 * Checks the opening, positioning, reading and deleting of files through Files, on a temporary
 * drive C:. The binary tests share a 600-byte QUILLBEX.EXE, zero but for the few bytes they look
 * up; the delete tests make small files with chosen attributes. Errors are read as numbers through
 * ErrorNumber, and the host directory is then examined to see what a call really did or left
 * alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "dos/dos_test_support.h"
#include "dos/files.h"
#include "pc/kernel/host_attributes.h"
#include "support/test_machine.h"

namespace quillbex::dos {
namespace {

using console::err::kBadFileMode;
using console::err::kFileAlreadyOpen;
using console::err::kFileNotFound;
using console::err::kIllegalCall;
using console::err::kInputPastEnd;
using console::err::kPathFileAccess;

class BinaryFilesTest : public ::testing::Test {
 protected:
  BinaryFilesTest() {
    std::string program(600, '\0');
    // File positions count from 1, so offset 204 is position 205.
    program[204] = 20;
    program[209] = static_cast<char>(255);
    program[447] = 8;
    // Integers are stored low byte first: C6h 07h is 07C6h = 1990, and 00h 80h, the last two
    // bytes, is 8000h = -32768.
    program[479] = static_cast<char>(0xC6);
    program[480] = 0x07;
    program[598] = 0x00;
    program[599] = static_cast<char>(0x80);
    test_.drive_c().WriteFile("QUILLBEX.EXE", program);
  }

  testing::TestMachine test_;
  Files files_{test_.machine()};
};

TEST_F(BinaryFilesTest, BytesAndIntegersAtPositionsCountedFromOne) {
  files_.OpenFile("QUILLBEX.EXE", 1, FileMode::kBinary);
  files_.SeekFile(1, 205);
  EXPECT_EQ(files_.ReadFileBytes(1, 1).At(0), 20);
  files_.SeekFile(1, 210);
  EXPECT_EQ(files_.ReadFileBytes(1, 1).At(0), 255);
  files_.SeekFile(1, 480);
  EXPECT_EQ(files_.ReadFileInteger(1), 1990);
  files_.SeekFile(1, 599);
  EXPECT_EQ(files_.ReadFileInteger(1), -32768);
  files_.SeekFile(1, 447);
  const Text three = files_.ReadFileBytes(1, 3);  // the position moves on by what is read
  // Positions 447-449 are offsets 446-448, with the 8 in the middle. The length is given because
  // the text begins with a zero byte.
  EXPECT_EQ(three, Text(std::string("\0\x08\0", 3)));
  EXPECT_EQ(files_.ReadFileBytes(1, 1).At(0), 0);
  EXPECT_EQ(files_.ReadFileBytes(1, 0), Text());
}

TEST_F(BinaryFilesTest, ReadsPastTheEndAndBadArguments) {
  files_.OpenFile("QUILLBEX.EXE", 1, FileMode::kBinary);
  // One byte is left at position 600, and an integer needs two.
  files_.SeekFile(1, 600);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileInteger(1); }), kInputPastEnd);
  // Seeking just past the end is allowed; the read there fails.
  files_.SeekFile(1, 601);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileBytes(1, 1); }), kInputPastEnd);
  EXPECT_EQ(ErrorNumber([&] { files_.SeekFile(1, 0); }), kIllegalCall);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileBytes(1, -1); }), kIllegalCall);
  files_.OpenFile("QUILLBEX.EXE", 2, FileMode::kInput);
  EXPECT_EQ(ErrorNumber([&] { files_.SeekFile(2, 1); }), kBadFileMode);
  EXPECT_EQ(ErrorNumber([&] { files_.ReadFileBytes(2, 1); }), kBadFileMode);
}

TEST_F(BinaryFilesTest, OpeningFallsBackToReadOnlyAndCreatesMissingFiles) {
  // 01h is the read-only bit, so an open for reading and writing is refused and the fallback is
  // used.
  ASSERT_FALSE(pc::WriteHostAttributes(test_.drive_c().path() / "QUILLBEX.EXE", 0x01));
  files_.OpenFile("QUILLBEX.EXE", 1, FileMode::kBinary);
  files_.SeekFile(1, 205);
  EXPECT_EQ(files_.ReadFileBytes(1, 1).At(0), 20);
  files_.OpenFile("NEW.BIN", 2, FileMode::kBinary);
  files_.CloseAllFiles();
  EXPECT_TRUE(test_.drive_c().Exists("NEW.BIN"));
  EXPECT_EQ(test_.drive_c().ReadFile("NEW.BIN"), "");
}

class DeleteFilesTest : public ::testing::Test {
 protected:
  void MakeFile(const std::string& name, uint8_t attributes = 0) {
    test_.drive_c().WriteFile(name, "x");
    // ASSERT_FALSE needs a function returning void, and a failure leaves this helper, not the
    // test.
    ASSERT_FALSE(pc::WriteHostAttributes(test_.drive_c().path() / name, attributes));
  }

  testing::TestMachine test_;
  Files files_{test_.machine()};
};

TEST_F(DeleteFilesTest, DeletesEveryNormalMatch) {
  MakeFile("A.TMP");
  MakeFile("B.TMP", 0x20);
  MakeFile("KEEP.TXT");
  MakeFile("SUB/C.TMP");
  MakeFile("SUB/D.TMP");
  // A pattern without a directory stays in the current one, so SUB keeps its files.
  files_.DeleteFiles("*.TMP");
  EXPECT_FALSE(test_.drive_c().Exists("A.TMP"));
  EXPECT_FALSE(test_.drive_c().Exists("B.TMP"));
  EXPECT_TRUE(test_.drive_c().Exists("KEEP.TXT"));
  EXPECT_TRUE(test_.drive_c().Exists("SUB/C.TMP"));
  files_.DeleteFiles("C:\\SUB\\*.tmp");
  EXPECT_FALSE(test_.drive_c().Exists("SUB/C.TMP"));
  EXPECT_FALSE(test_.drive_c().Exists("SUB/D.TMP"));
  files_.DeleteFiles("keep.txt");
  EXPECT_FALSE(test_.drive_c().Exists("KEEP.TXT"));
}

TEST_F(DeleteFilesTest, WhatIsNotFoundOrNotDeleted) {
  MakeFile("ACC.ESS", 0x07);
  MakeFile("HIDDEN.DAT", 0x02);
  MakeFile("SYSTEM.DAT", 0x04);
  MakeFile("LOCKED.DAT", 0x01);
  std::filesystem::create_directory(test_.drive_c().path() / "DIR.DAT");
  for (const char* name : {"ACC.ESS", "HIDDEN.DAT", "SYSTEM.DAT", "DIR.DAT", "MISSING.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorNumber([&] { files_.DeleteFiles(name); }), kFileNotFound);
  }
  // A read-only file is matched and then refused, unlike the hidden ones, which count as not
  // found.
  EXPECT_EQ(ErrorNumber([&] { files_.DeleteFiles("LOCKED.DAT"); }), kPathFileAccess);
  EXPECT_TRUE(test_.drive_c().Exists("ACC.ESS"));
  EXPECT_TRUE(test_.drive_c().Exists("HIDDEN.DAT"));
  EXPECT_TRUE(test_.drive_c().Exists("LOCKED.DAT"));
  EXPECT_TRUE(std::filesystem::is_directory(test_.drive_c().path() / "DIR.DAT"));
}

TEST_F(DeleteFilesTest, AnOpenMatchIsError55AndNothingIsDeleted) {
  MakeFile("PASS.WRD");
  MakeFile("PASS.OLD");
  files_.OpenFile("pass.wrd", 1, FileMode::kInput);
  // PASS.OLD is not open, yet it must survive, so the matches have to be checked before the first
  // is deleted.
  EXPECT_EQ(ErrorNumber([&] { files_.DeleteFiles("PASS.*"); }), kFileAlreadyOpen);
  EXPECT_TRUE(test_.drive_c().Exists("PASS.WRD"));
  EXPECT_TRUE(test_.drive_c().Exists("PASS.OLD"));
  files_.CloseAllFiles();
  files_.DeleteFiles("PASS.*");
  EXPECT_FALSE(test_.drive_c().Exists("PASS.WRD"));
  EXPECT_FALSE(test_.drive_c().Exists("PASS.OLD"));
}

TEST_F(DeleteFilesTest, TheCallersTransferAreaIsKept) {
  MakeFile("A.TMP");
  pc::FindRecord callers{};
  test_.machine().kernel().SetDiskTransferArea(&callers);
  files_.DeleteFiles("A.TMP");
  EXPECT_EQ(test_.machine().kernel().DiskTransferArea(), &callers);
  // Still all zeros, so the search wrote its records elsewhere.
  EXPECT_EQ(callers, pc::FindRecord{});
}

}  // namespace
}  // namespace quillbex::dos
