/*
 * Exercises directory searches: FindFirst takes a pattern and an attribute mask and puts the first
 * match in the current transfer record, and FindNext replaces it with the following one until none
 * is left. The record is both the result and the place a search continues from, so switching
 * records switches searches. The fixture fills drive C: with files of differing attributes before
 * each test, and the expected lists are in name order.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

using testing::TestMachine;

// The name starts at byte 30 of the record and ends at a zero byte, which this conversion relies
// on.
std::string FoundName(const FindRecord& record) {
  return reinterpret_cast<const char*>(record.data() + 30);
}

class DosFind : public ::testing::Test {
 protected:
  // The members declared further down are already initialized when this body runs. Each file has
  // to exist before its attributes can be set.
  DosFind() {
    c.WriteFile("NORMAL.TXT", "n");
    c.WriteFile("RO.TXT", "r");
    c.WriteFile("HID.TXT", "h");
    c.WriteFile("SYS.DAT", "s");
    c.WriteFile("SUBDIR/INNER.TXT", "i");
    dos.SetAttributes("RO.TXT", attr::kReadOnly);
    dos.SetAttributes("HID.TXT", attr::kHidden);
    dos.SetAttributes("SYS.DAT", attr::kSystem);
  }

  // Every name a search finds, in order; the status of the first call when it finds none.
  std::vector<std::string> FindAll(std::string_view pattern, uint8_t mask) {
    std::vector<std::string> names;
    DosStatus status = dos.FindFirst(pattern, mask);
    while (status.ok()) {
      names.push_back(FoundName(*dos.DiskTransferArea()));
      status = dos.FindNext();
    }
    // A search that found something must end with "no more files". When nothing was found the
    // first error varies with the pattern, so it is left to its own test.
    if (!names.empty()) {
      EXPECT_EQ(status.error(), DosError::kNoMoreFiles);
    }
    return names;
  }

  TestMachine tm;
  DosKernel& dos = tm.machine().kernel();
  const testing::TempDir& c = tm.drive_c();
};

using Names = std::vector<std::string>;

TEST_F(DosFind, MaskAdmitsHiddenSystemAndDirectoriesOnlyByTheirBits) {
  EXPECT_EQ(FindAll("*.*", 0), (Names{"NORMAL.TXT", "RO.TXT"}));
  EXPECT_EQ(FindAll("*.*", attr::kHidden), (Names{"HID.TXT", "NORMAL.TXT", "RO.TXT"}));
  // 6 is hidden (2) plus system (4), and 0x16 adds the directory bit (0x10). The bits only widen a
  // search: plain and read-only files appear under every mask.
  EXPECT_EQ(FindAll("*.*", 6), (Names{"HID.TXT", "NORMAL.TXT", "RO.TXT", "SYS.DAT"}));
  EXPECT_EQ(FindAll("*.*", attr::kDirectory), (Names{"NORMAL.TXT", "RO.TXT", "SUBDIR"}));
  EXPECT_EQ(FindAll("*.*", 0x16), (Names{"HID.TXT", "NORMAL.TXT", "RO.TXT", "SUBDIR", "SYS.DAT"}));
  EXPECT_EQ(FindAll("*.TXT", 6), (Names{"HID.TXT", "NORMAL.TXT", "RO.TXT"}));
  EXPECT_EQ(FindAll("h?d.t*", 6), (Names{"HID.TXT"}));
  EXPECT_EQ(FindAll("*", 0x16), (Names{"SUBDIR"}));  // no extension
  EXPECT_EQ(FindAll("\\SUBDIR\\*.*", 6), (Names{"INNER.TXT"}));
}

TEST_F(DosFind, SubdirectoriesListDotAndDotDotWhenDirectoriesAreAsked) {
  EXPECT_EQ(FindAll("SUBDIR\\*.*", attr::kDirectory), (Names{".", "..", "INNER.TXT"}));
  EXPECT_EQ(FindAll("SUBDIR\\*.*", 0), (Names{"INNER.TXT"}));
  EXPECT_EQ(FindAll("*.*", attr::kDirectory).front(), "NORMAL.TXT");  // none at the root
  ASSERT_TRUE(dos.FindFirst("SUBDIR\\*.*", attr::kDirectory).ok());
  // Byte 21 holds the attributes of the entry found, here the "." entry that comes first.
  EXPECT_EQ((*dos.DiskTransferArea())[21], attr::kDirectory);
}

TEST_F(DosFind, NothingFoundGivesTheDosErrors) {
  // A plain name that is missing gives "file not found", while a wildcard pattern without a match
  // gives "no more files".
  EXPECT_EQ(dos.FindFirst("MISSING.TXT", 6).error(), DosError::kFileNotFound);
  EXPECT_EQ(dos.FindFirst("*.XYZ", 6).error(), DosError::kNoMoreFiles);
  EXPECT_EQ(dos.FindFirst("NODIR\\*.*", 6).error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.FindFirst("SUBDIR", 6).error(), DosError::kFileNotFound);  // only a directory
  EXPECT_EQ(dos.FindFirst("HID.TXT", 0).error(), DosError::kFileNotFound);
  ASSERT_TRUE(dos.FindFirst("NORMAL.TXT", 0).ok());
  EXPECT_EQ(dos.FindNext().error(), DosError::kNoMoreFiles);
  EXPECT_EQ(dos.FindNext().error(), DosError::kNoMoreFiles);
}

TEST_F(DosFind, TheRecordHoldsAttributeStampSizeAndName) {
  c.WriteFile("STAMPED.LOG", std::string(70000, 'z'));
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 15;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 31;
  // -1 lets mktime work out whether daylight saving time applies, so the local hour stays 13.
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  // The stamp is set after the content, since writing would renew the modification time.
  ASSERT_EQ(utimensat(AT_FDCWD, (c.path() / "STAMPED.LOG").c_str(), times, 0), 0);
  ASSERT_TRUE(dos.SetAttributes("STAMPED.LOG", attr::kArchive | attr::kReadOnly).ok());

  FindRecord mine;
  // The filler exposes bytes the kernel fails to write. The name field is 13 bytes, so the 11
  // characters of STAMPED.LOG must be followed by two written zeros.
  mine.fill(0xEE);
  dos.SetDiskTransferArea(&mine);
  ASSERT_TRUE(dos.FindFirst("stamped.log", 0).ok());
  EXPECT_EQ(mine[21], attr::kArchive | attr::kReadOnly);
  // Seconds are kept in units of two, so 31 becomes 15 and the time word is 26624 + 1440 + 15 =
  // 28079. Years count from 1980 and months from 1, which gives 22528 + 96 + 15 = 22639 for the
  // date. Both are stored low byte first.
  const uint16_t time_word = 13 * 2048 + 45 * 32 + 31 / 2;
  const uint16_t date_word = (2024 - 1980) * 512 + 3 * 32 + 15;
  EXPECT_EQ(mine[22] | mine[23] << 8, time_word);
  EXPECT_EQ(mine[24] | mine[25] << 8, date_word);
  EXPECT_EQ(mine[26] | mine[27] << 8 | mine[28] << 16 | mine[29] << 24, 70000);
  const std::string name(mine.begin() + 30, mine.end());
  EXPECT_EQ(name, std::string("STAMPED.LOG\0\0", 13));

  dos.SetDiskTransferArea(nullptr);  // back to the kernel's own record
  EXPECT_NE(dos.DiskTransferArea(), &mine);
}

TEST_F(DosFind, SearchesContinueFromTheirOwnRecords) {
  FindRecord first{};
  FindRecord second{};
  dos.SetDiskTransferArea(&first);
  ASSERT_TRUE(dos.FindFirst("*.TXT", 0).ok());
  dos.SetDiskTransferArea(&second);
  ASSERT_TRUE(dos.FindFirst("SUBDIR\\*.*", attr::kDirectory).ok());
  dos.SetDiskTransferArea(&first);
  // The search in `second` ran in between, yet this one goes on from NORMAL.TXT to RO.TXT, because
  // its state travels with its record.
  ASSERT_TRUE(dos.FindNext().ok());
  EXPECT_EQ(FoundName(first), "RO.TXT");
  dos.SetDiskTransferArea(&second);
  ASSERT_TRUE(dos.FindNext().ok());
  EXPECT_EQ(FoundName(second), "..");
}

TEST_F(DosFind, EntriesDeletedDuringASearchAreSkipped) {
  c.WriteFile("A1.TMP", "");
  c.WriteFile("A2.TMP", "");
  c.WriteFile("A3.TMP", "");
  ASSERT_TRUE(dos.FindFirst("A?.TMP", 0).ok());
  EXPECT_EQ(FoundName(*dos.DiskTransferArea()), "A1.TMP");
  ASSERT_TRUE(dos.Delete("A1.TMP").ok());
  ASSERT_TRUE(dos.Delete("A2.TMP").ok());
  // A2.TMP was deleted before the search reached it, so the next result is A3.TMP, not a stale
  // name.
  ASSERT_TRUE(dos.FindNext().ok());
  EXPECT_EQ(FoundName(*dos.DiskTransferArea()), "A3.TMP");
  EXPECT_EQ(dos.FindNext().error(), DosError::kNoMoreFiles);
}

}  // namespace
}  // namespace quillbex::pc
