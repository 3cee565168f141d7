/*
 * Checks how a DOS attribute byte is read from, and written to, an extended attribute of a host
 * file. The first test feeds raw byte strings to the parser alone; the fixture tests go through a
 * real file, and the kernel test shows the effect on file searches and warnings. A parse ends in
 * one of three states: stored with a value, none, or unreadable, and the reader that returns an
 * optional byte merges the last two into nullopt. The tests that store values need a temporary
 * directory whose file system takes the attribute, since a failed store fails the test.
 */
#include "pc/kernel/host_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

using State = StoredDosAttributes::State;

// Turns two digits at a time into one byte, so "000005" gives the three bytes 00 00 05. A lone
// digit at the end is dropped without notice, so a row needs an even count of digits to mean what
// it shows.
std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Takes the length from the view, so embedded zero bytes survive only if the caller gives a
// length. The rows that build std::string("0x7\0\1", 5) do so because a plain literal would stop
// at the zero and test just "0x7".
std::vector<uint8_t> FromText(std::string_view text) { return {text.begin(), text.end()}; }

// One raw value and the expected outcome; what names the row in a failure message.
struct ValueCase {
  const char* what;
  std::vector<uint8_t> value;
  State state;
  uint8_t attributes;
};

// Version 5 records as a file server wrote them when attributes were set through its share
// (setmode +r, +h, +s, +rhs, +a, none, a hidden directory). The older versions are laid out
// as the same server's older releases wrote them: version 3 with the "0x.." text in front,
// version 4 with its extra time, versions 1 and 2 without valid-field bits.
const std::vector<ValueCase>& ValueCases() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Two rows pin the rules for the attribute word: "word above a byte" holds 23 08, which
  // is 0x0823 little-endian, and expects its low byte 0x23. "attribute word not valid" differs
  // from "read-only hidden system" in a single byte, 10 in place of 11, and expects kNone although
  // the word still holds 7.
  static const std::vector<ValueCase> cases = {
      {"v5 read-only", FromHex("00000500050000001100000001000000cf4ffc713993dd01"), State::kStored,
       0x01},
      {"v5 hidden", FromHex("00000500050000001100000002000000cf4ffc713993dd01"), State::kStored,
       0x02},
      {"v5 system", FromHex("00000500050000001100000004000000cf4ffc713993dd01"), State::kStored,
       0x04},
      {"v5 read-only hidden system", FromHex("00000500050000001100000007000000cf4ffc713993dd01"),
       State::kStored, 0x07},
      {"v5 archive read-only", FromHex("00000500050000001100000021000000cf4ffc713993dd01"),
       State::kStored, 0x21},
      {"v5 none", FromHex("00000500050000001100000000000000b7b2768f3993dd01"), State::kStored,
       0x00},
      {"v5 hidden directory", FromHex("00000500050000001100000012000000b7b2768f3993dd01"),
       State::kStored, 0x12},
      {"v5 attribute word not valid", FromHex("00000500050000001000000007000000cf4ffc713993dd01"),
       State::kNone, 0},
      {"v5 word above a byte", FromHex("00000500050000001100000023080000cf4ffc713993dd01"),
       State::kStored, 0x23},
      {"v4", FromHex("00000400040000001100000006000000" + std::string(32, '0')), State::kStored,
       0x06},
      {"v3 with text", FromHex("3078323000000300030000001100000003000000" + std::string(80, '0')),
       State::kStored, 0x03},
      {"v2",
       FromHex("000002000200000000000000050000"
               "00" +
               std::string(88, '0')),
       State::kStored, 0x05},
      {"v1",
       FromHex("0000010001000000"
               "02000000" +
               std::string(72, '0')),
       State::kStored, 0x02},
      {"text", FromText("0x7"), State::kStored, 0x07},
      {"text upper case with its terminator", FromText(std::string("0X27\0", 5)), State::kStored,
       0x27},
      {"empty", {}, State::kUnreadable, 0},
      {"text without digits", FromText("0x"), State::kUnreadable, 0},
      {"text not hex", FromText("0x7g"), State::kUnreadable, 0},
      {"decimal text", FromText("7"), State::kUnreadable, 0},
      {"text too large", FromText("0x1234567890"), State::kUnreadable, 0},
      {"text then bytes", FromText(std::string("0x7\0\1", 5)), State::kUnreadable, 0},
      {"v5 short", FromHex("000005000500000011000000070000"), State::kUnreadable, 0},
      {"v5 cut by one byte", FromHex("00000500050000001100000007000000cf4ffc713993dd"),
       State::kUnreadable, 0},
      {"header only", FromHex("00000500"), State::kUnreadable, 0},
      {"odd length", FromHex("000005"), State::kUnreadable, 0},
      {"versions differ", FromHex("00000500040000001100000007000000cf4ffc713993dd01"),
       State::kUnreadable, 0},
      {"version 6", FromHex("00000600060000001100000007000000cf4ffc713993dd01"), State::kUnreadable,
       0},
      {"compatibility version", FromHex("0000ffffffff00001100000007000000cf4ffc713993dd01"),
       State::kUnreadable, 0},
      {"v3 short", FromHex("00000300030000001100000003000000"), State::kUnreadable, 0},
  };
  return cases;
}

TEST(HostAttributes, ReadsTextAndEveryRecordVersion) {
  for (const ValueCase& c : ValueCases()) {
    const StoredDosAttributes parsed = ParseDosAttributeValue(c.value);
    EXPECT_EQ(parsed.state, c.state) << c.what;
    // The byte is compared just for stored values; the 0 in the other rows makes no claim about
    // what parsed.value holds.
    if (c.state == State::kStored) {
      EXPECT_EQ(parsed.value, c.attributes) << c.what;
    }
  }
}

// Gives each test a fresh directory with one file, LOG.ON, that carries no attribute value yet.
class StoredValue : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Must stay below dir: members are initialized in the order of declaration, and this one calls
  // dir.path().
  std::filesystem::path file = dir.path() / "LOG.ON";

  void SetUp() override { dir.WriteFile("LOG.ON", "x"); }
  // Flags of 0 create the attribute or replace it. A failed ASSERT here leaves just this helper,
  // and the calling test runs on with its later checks.
  void Store(const std::vector<uint8_t>& value) {
    ASSERT_EQ(setxattr(file.c_str(), kDosAttributeName, value.data(), value.size(), 0), 0);
  }
};

TEST_F(StoredValue, ReadsFromTheFileAndWritesTheTextForm) {
  EXPECT_EQ(ReadStoredDosAttributes(file).state, State::kNone);
  Store(FromHex("00000500050000001100000007000000cf4ffc713993dd01"));
  EXPECT_EQ(ReadHostAttributes(file), uint8_t{0x07});

  // The write returns something that tests false on success. It replaces the binary record stored
  // above, whatever form the old value had.
  ASSERT_FALSE(WriteHostAttributes(file, 0x02));
  char value[16];
  const ssize_t size = getxattr(file.c_str(), kDosAttributeName, value, sizeof value);
  // getxattr adds no terminator, so the string is built from the returned size. Comparing the
  // whole of it also shows that exactly three characters are stored, with no zero byte after them.
  EXPECT_EQ(std::string(value, static_cast<std::size_t>(size)), "0x2");
}

TEST_F(StoredValue, ReadsAValueLargerThanARecord) {
  std::vector<uint8_t> value = FromHex("00000500050000001100000004000000cf4ffc713993dd01");
  // The 24-byte record grows to 1000 bytes. The reader must neither refuse the value for its
  // length nor let the 0xAA bytes change the result.
  value.resize(1000, 0xAA);  // trailing data after the record is the writer's own
  Store(value);
  EXPECT_EQ(ReadHostAttributes(file), uint8_t{0x04});
}

// Another station may remove a log between its lookup and this read: no value, no warning.
TEST_F(StoredValue, FileThatIsGoneHoldsNoValue) {
  std::filesystem::remove(file);
  EXPECT_EQ(ReadStoredDosAttributes(file).state, State::kNone);
  // The link can take the name because the file was removed above. Now the name exists but leads
  // nowhere, which has to count as a missing file too.
  std::filesystem::create_symlink(dir.path() / "NOWHERE", file);
  EXPECT_EQ(ReadStoredDosAttributes(file).state, State::kNone);
}

TEST_F(StoredValue, UnreadableValueIsNoneToTheCaller) {
  Store(FromText("junk"));
  // The two readers differ here: this one still tells a damaged value from a missing one, while
  // ReadHostAttributes gives nullopt for both.
  EXPECT_TRUE(ReadStoredDosAttributes(file).unreadable());
  EXPECT_EQ(ReadHostAttributes(file), std::nullopt);
}

// The kernel takes a file with an unreadable value as one without attributes and says so
// once; a record hides a file from searches that do not ask for hidden files.
TEST(KernelAttributes, RecordsHideFilesAndUnreadableValuesAreReportedOnce) {
  testing::TestMachine tm;
  DosKernel& dos = tm.machine().kernel();
  tm.drive_c().WriteFile("HIDDEN.TXT", "h");
  tm.drive_c().WriteFile("ODD.TXT", "o");
  const auto hidden = FromHex("00000500050000001100000002000000cf4ffc713993dd01");
  // Both values are stored behind the kernel's back, before its first call that looks at the
  // files.
  ASSERT_EQ(setxattr((tm.drive_c().path() / "HIDDEN.TXT").c_str(), kDosAttributeName, hidden.data(),
                     hidden.size(), 0),
            0);
  ASSERT_EQ(setxattr((tm.drive_c().path() / "ODD.TXT").c_str(), kDosAttributeName, "junk", 4, 0),
            0);

  // A search with attribute 0 misses the hidden file, and the same search with kHidden finds it.
  EXPECT_FALSE(dos.FindFirst("HIDDEN.TXT", 0).ok());
  EXPECT_TRUE(dos.FindFirst("HIDDEN.TXT", attr::kHidden).ok());
  EXPECT_EQ(dos.GetAttributes("HIDDEN.TXT").value(), attr::kHidden);

  EXPECT_EQ(dos.GetAttributes("ODD.TXT").value(), 0);
  // This is the second look at the damaged file. It is still found as an ordinary file, and the
  // count below shows that it adds no second warning.
  EXPECT_TRUE(dos.FindFirst("ODD.TXT", 0).ok());
  const std::vector<std::string> warnings = dos.TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find((tm.drive_c().path() / "ODD.TXT").string()), std::string::npos);
  // Taking the warnings also empties the list.
  EXPECT_TRUE(dos.TakeWarnings().empty());
}

TEST(HostAttributes, TheSupportProbeNeverNamesAFileInTheDirectory) {
  testing::TempDir directory;
  // Watched rather than listed afterwards: a probe file removed again would be gone, but a
  // program killed during the probe would leave it behind.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch has to be in place before the probe runs, as inotify reports nothing that happened
  // earlier. IN_MOVED_TO covers a file made elsewhere and renamed into the directory.
  ASSERT_GE(inotify_add_watch(watch, directory.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  EXPECT_FALSE(CheckAttributeSupport(directory.path()));
  alignas(inotify_event) char events[4096];
  // The descriptor is non-blocking, so with no event waiting the read fails at once with -1. A
  // result above zero would mean that a name was created or moved in.
  EXPECT_LT(read(watch, events, sizeof events), 0) << "a name appeared in the directory";
  close(watch);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST(HostAttributes, StoredOnAFileByNameOrByDescriptorAlike) {
  testing::TempDir directory;
  directory.WriteFile("A.TXT", "");
  const auto path = directory.path() / "A.TXT";
  ASSERT_FALSE(WriteHostAttributes(path, 0x07));
  EXPECT_EQ(ReadHostAttributes(path), uint8_t{0x07});
  // Opened for reading only: storing the attribute through the descriptor has to work without
  // write access to the contents.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_FALSE(WriteHostAttributes(fd, 0x21));
  close(fd);
  // Read back by name after the descriptor is closed: 0x21 has replaced the 0x07 written by path.
  EXPECT_EQ(ReadHostAttributes(path), uint8_t{0x21});
}

}  // namespace
}  // namespace quillbex::pc
