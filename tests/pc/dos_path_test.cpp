#include "pc/kernel/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "pc/dos_test_machine.h"
#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using testing::DosMachine;
using testing::TempDir;
using testing::TestMachine;

// Folds content and failure into one string, so a single comparison covers both: "error 2" is file
// not found and "error 3" is path not found. It reads at most 256 bytes, and a failed read gives
// an empty string.
std::string ReadAll(DosKernel& dos, std::string_view path) {
  auto handle = dos.Open(path, OpenAccess::kRead);
  if (!handle.ok()) return "error " + std::to_string(handle.status().code());
  std::array<uint8_t, 256> buffer{};
  auto count = dos.Read(*handle, buffer);
  dos.Close(*handle);
  return std::string(buffer.begin(), buffer.begin() + (count.ok() ? *count : 0));
}

TEST(DosNames, ComponentsAreUpperCasedCutToEightThreeOrRefused) {
  struct Case {
    const char* typed;
    bool wildcards;
    std::optional<std::string> expected;
  };
  // Parts that are too long are cut, to eight and three characters, while a second dot, a leading
  // dot or a character outside the allowed set refuses the whole name. The \x81 literal is split
  // because the `b` of "ber" would be read as another hex digit.
  const Case cases[] = {
      {"foo.txt", false, "FOO.TXT"},
      {"LongFileName.Text", false, "LONGFILE.TEX"},
      {"name.", false, "NAME"},
      {"a-b_c~1.$$$", false, "A-B_C~1.$$$"},
      {"A.B.C", false, std::nullopt},
      {".profile", false, std::nullopt},
      {"A<B", false, std::nullopt},
      {"A B", false, std::nullopt},
      {"plus+", false, std::nullopt},
      {"\x81"
       "ber",
       false, std::nullopt},
      {"*.*", false, std::nullopt},
      {"f?o*.*", true, "F?O*.*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeComponent(c.typed, c.wildcards), c.expected) << c.typed;
  }
}

TEST(DosNames, OnlyValidEightThreeHostNamesAreVisible) {
  EXPECT_EQ(DosNameOfHostEntry("readme.txt"), "README.TXT");
  EXPECT_EQ(DosNameOfHostEntry("Makefile"), "MAKEFILE");
  EXPECT_EQ(DosNameOfHostEntry("LOG.ON"), "LOG.ON");
  // Host names are held to a stricter rule than typed ones: they are not cut to fit, and "trail."
  // is hidden although a typed "name." is accepted.
  for (const char* hidden : {"longfilename.txt", "file.text", ".hidden", "a.b.c", "trail.",
                             "two words", "caf\xc3\xa9", "x[1]"}) {
    EXPECT_EQ(DosNameOfHostEntry(hidden), std::nullopt) << hidden;
  }
}

TEST(DosNames, WildcardsMatchNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Both sides are padded to fixed name and extension fields and compared place by place. In
  // F*X.TXT the star fills the name field to its end, so the X has no effect and FOO matches; *.T
  // asks for blanks after the T, so TXT does not.
  const Case cases[] = {
      {"*.*", "FOO.TXT", true},     {"*.*", "FOO", true},
      {"*", "FOO", true},           {"*", "FOO.TXT", false},
      {"F?O.*", "FOO.C", true},     {"FO?.*", "FO.C", true},  // ? also matches the padding
      {"F*X.TXT", "FOO.TXT", true},                           // * fills the rest of the name part
      {"*.T", "FOO.TXT", false},    {"*.T*", "FOO.TXT", true},
      {"LOG.ON", "LOG.ON", true},   {"LOG.ON", "LOG.ONE", false},
      {"????????.???", "A", true},  {"*.*", "..", true},
      {"A*.*", "..", false},
  };
  for (const Case& c : cases) {
    const auto pattern = DirectoryForm(c.pattern);
    const auto name = DirectoryForm(c.name);
    ASSERT_TRUE(pattern && name) << c.pattern << " " << c.name;
    // The name comes first and the pattern second. Swapped, the wildcards would stand on the wrong
    // side.
    EXPECT_EQ(MatchesDirectoryForm(*name, *pattern), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosPaths, OneTrailingSeparatorMayFollowANameButNoEmptyNameStands) {
  struct Case {
    const char* path;
    bool parses;
    size_t components;
  };
  // A root or a bare drive has no components. Dot-dot is still counted as one, because parsing
  // only splits the text and the lookup applies it later.
  for (const Case& c :
       {Case{"\\", true, 0}, Case{"C:\\", true, 0}, Case{"C:", true, 0},
        Case{"C:\\LOGS\\", true, 1}, Case{"LOGS/", true, 1}, Case{"..\\", true, 1},
        Case{"\\\\", false, 0}, Case{"//", false, 0}, Case{"C:/\\", false, 0},
        Case{"/\\", false, 0}, Case{"\\LOGS\\\\", false, 0}, Case{"\\\\LOGS", false, 0},
        Case{"$:\\LOGS", false, 0}, Case{"1:", false, 0}}) {
    SCOPED_TRACE(c.path);
    const auto parsed = ParseDosPath(c.path);
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (parsed) {
      EXPECT_EQ(parsed->components.size(), c.components);
    }
  }
}

TEST(DosPaths, ResolveWithoutRegardToCaseOverEitherSeparator) {
  TestMachine tm;
  tm.drive_c().WriteFile("Sub/Deeper/file.txt", "found");
  DosKernel& dos = tm.machine().kernel();
  // The spellings vary letter case, separators, `.` and `..`, and the last one has no leading
  // separator, so it starts from the current directory, which is the root here.
  for (const char* path : {"C:\\SUB\\DEEPER\\FILE.TXT", "c:/sub/deeper/file.txt",
                           "\\Sub/.\\DEEPER\\..\\deeper\\File.Txt", "sub\\deeper\\file.txt"}) {
    EXPECT_EQ(ReadAll(dos, path), "found") << path;
  }
  // HostPath returns the spelling found on the host, not the one typed.
  EXPECT_EQ(dos.HostPath("\\SUB\\DEEPER\\FILE.TXT"),
            fs::canonical(tm.drive_c().path() / "Sub/Deeper/file.txt"));
  EXPECT_EQ(ReadAll(dos, "\\SUB\\\\DEEPER\\FILE.TXT"), "error 3");  // empty component
}

TEST(DosPaths, NewEntriesAreCreatedUpperCaseAndExistingSpellingsAreKept) {
  TestMachine tm;
  tm.drive_c().WriteFile("Mixed.Txt", "old");
  DosKernel& dos = tm.machine().kernel();
  auto handle = dos.Create("lower.txt", 0);
  ASSERT_TRUE(handle.ok());
  dos.Close(*handle);
  ASSERT_TRUE(dos.MakeDirectory("newdir").ok());
  // Finds Mixed.Txt without regard to case and empties that file, so no second file appears under
  // the upper-case name.
  handle = dos.Create("MIXED.TXT", 0);
  ASSERT_TRUE(handle.ok());
  dos.Close(*handle);
  auto long_name = dos.Create("LongFileName.Text", 0);
  ASSERT_TRUE(long_name.ok());
  dos.Close(*long_name);

  EXPECT_TRUE(tm.drive_c().Exists("LOWER.TXT"));
  EXPECT_FALSE(tm.drive_c().Exists("lower.txt"));
  EXPECT_TRUE(fs::is_directory(tm.drive_c().path() / "NEWDIR"));
  EXPECT_EQ(tm.drive_c().ReadFile("Mixed.Txt"), "");  // truncated in place
  EXPECT_FALSE(tm.drive_c().Exists("MIXED.TXT"));
  EXPECT_TRUE(tm.drive_c().Exists("LONGFILE.TEX"));
  // "longfilexyz.texture" is cut to LONGFILE.TEX, the same name "LongFileName.Text" was given
  // above, so the two typed names reach one file.
  EXPECT_EQ(ReadAll(dos, "longfilexyz.texture"), "");  // cut the same way when looked up
}

TEST(DosPaths, HostNamesThatAreNotEightThreeAreInvisible) {
  TestMachine tm;
  tm.drive_c().WriteFile("longfilename.txt", "long");
  DosKernel& dos = tm.machine().kernel();
  EXPECT_EQ(ReadAll(dos, "LONGFILENAME.TXT"), "error 2");  // that is LONGFILE.TXT to DOS
  EXPECT_EQ(dos.FindFirst("*.*", 0x16).error(), DosError::kNoMoreFiles);
  EXPECT_EQ(ReadAll(dos, "A<B.TXT"), "error 2");
  // A name that cannot exist fails like a missing one: "file not found" in last place, "path not
  // found" before it. MakeDirectory below gives "path not found" even for the last name.
  EXPECT_EQ(ReadAll(dos, "A<B\\X.TXT"), "error 3");
  EXPECT_EQ(dos.MakeDirectory("BAD|NAME").error(), DosError::kPathNotFound);
}

TEST(DosPaths, DotDotStopsAtTheRootOfItsDrive) {
  // Drive E: is a directory with a file of the same name beside it, outside every drive.
  TempDir base;
  // The same file name stands inside and outside the drive with different content, so the text
  // read shows which side a path ended up on.
  const fs::path jail = base.path() / "JAIL";
  base.WriteFile("SECRET.TXT", "secret");
  base.WriteFile("JAIL/SECRET.TXT", "inside");
  fs::create_directories(jail / "SUB");
  DosMachine dm(testing::WithDrive('E', jail));
  DosKernel& dos = dm.kernel();
  ASSERT_TRUE(dos.ChangeDirectory("E:\\SUB").ok());
  // From SUB the first `..` reaches the root of the drive and the other two stay there, so the
  // file inside is opened.
  EXPECT_EQ(ReadAll(dos, "E:..\\..\\..\\SECRET.TXT"), "inside");
  EXPECT_EQ(ReadAll(dos, "E:\\..\\..\\SECRET.TXT"), "inside");
  EXPECT_EQ(dos.HostPath("E:\\..\\.."), fs::canonical(jail));
  ASSERT_TRUE(dos.ChangeDirectory("E:\\..\\..").ok());
  // Drive 5 is E:, counted from A: as 1, and the root is reported as an empty string.
  EXPECT_EQ(*dos.CurrentDirectory(5), "");
}

TEST(DosPaths, SymbolicLinksCountOnlyWhenTheyStayInsideTheDrive) {
  TempDir outside;
  outside.WriteFile("SECRET.TXT", "secret");
  TempDir root;
  root.WriteFile("REAL.TXT", "real");
  fs::create_symlink(outside.path(), root.path() / "OUT");
  fs::create_symlink(outside.path() / "SECRET.TXT", root.path() / "FILE.LNK");
  fs::create_symlink(outside.path() / "NEW.TXT", root.path() / "NEW.TXT");  // dangling, outside
  // The one link whose target stays inside the drive; the host resolves a relative target from the
  // directory that holds the link.
  fs::create_symlink("REAL.TXT", root.path() / "IN.LNK");
  fs::create_symlink("../../..", root.path() / "UP");
  DosMachine dm(testing::WithDrive('E', root.path()));
  DosKernel& dos = dm.kernel();

  EXPECT_EQ(ReadAll(dos, "E:\\IN.LNK"), "real");
  EXPECT_EQ(ReadAll(dos, "E:\\OUT\\SECRET.TXT"), "error 3");
  // A link that leaves the drive is "path not found" even as the last name, where a missing file
  // would be "file not found".
  EXPECT_EQ(ReadAll(dos, "E:\\FILE.LNK"), "error 3");
  EXPECT_EQ(ReadAll(dos, "E:\\UP\\ETC\\PASSWD"), "error 3");
  EXPECT_EQ(dos.ChangeDirectory("E:\\OUT").error(), DosError::kPathNotFound);
  // The target does not exist yet, so a plain host create would follow the link and make the file
  // outside. The link has to be refused before that.
  EXPECT_EQ(dos.Create("E:\\NEW.TXT", 0).error(), DosError::kPathNotFound);
  EXPECT_FALSE(outside.Exists("NEW.TXT"));
  EXPECT_EQ(dos.Delete("E:\\FILE.LNK").error(), DosError::kPathNotFound);
  EXPECT_TRUE(outside.Exists("SECRET.TXT"));
  EXPECT_EQ(dos.HostPath("E:\\OUT\\SECRET.TXT"), std::nullopt);
  // A search does not show what lies behind a link out of the drive.
  ASSERT_TRUE(dos.FindFirst("E:\\*.*", 0x16).ok());
  // FindFirst has already filled the record, so the loop takes a name before it asks for the next.
  std::vector<std::string> names;
  do {
    names.emplace_back(reinterpret_cast<const char*>(dos.DiskTransferArea()->data() + 30));
  } while (dos.FindNext().ok());
  EXPECT_EQ(names, (std::vector<std::string>{"IN.LNK", "REAL.TXT"}));
}

// The drive is named through a link, and what the link names changes while the machine runs:
// each call goes by the directory the drive names now, and a link inside it counts as inside
// only by that directory.
TEST(DosPaths, ADriveWhoseDirectoryIsMovedOrReplacedIsFollowedExactly) {
  TempDir place;
  fs::create_directories(place.path() / "first");
  fs::create_directories(place.path() / "second");
  place.WriteFile("first/WHICH.TXT", "first");
  place.WriteFile("second/WHICH.TXT", "second");
  // In the second directory, a link to the first: outside the drive once it is the second.
  fs::create_symlink(place.path() / "first" / "WHICH.TXT", place.path() / "second" / "OLD.LNK");
  const fs::path drive = place.path() / "drive";
  fs::create_directory_symlink(place.path() / "first", drive);
  DosMachine dm(testing::WithDrive('E', drive));
  DosKernel& dos = dm.kernel();
  EXPECT_EQ(ReadAll(dos, "E:\\WHICH.TXT"), "first");

  fs::remove(drive);
  fs::create_directory_symlink(place.path() / "second", drive);
  EXPECT_EQ(ReadAll(dos, "E:\\WHICH.TXT"), "second");
  EXPECT_EQ(ReadAll(dos, "E:\\OLD.LNK"), "error 3");

  // The directory itself moved away and another put in its place under the same name.
  fs::rename(place.path() / "second", place.path() / "moved");
  fs::create_directories(place.path() / "second");
  place.WriteFile("second/WHICH.TXT", "third");
  EXPECT_EQ(ReadAll(dos, "E:\\WHICH.TXT"), "third");
  EXPECT_EQ(dos.HostPath("E:\\WHICH.TXT"), fs::canonical(place.path() / "second" / "WHICH.TXT"));
}

TEST(DosPaths, EachDriveKeepsItsOwnCurrentDirectory) {
  DosMachine dm;
  DosKernel& dos = dm.kernel();
  ASSERT_TRUE(dos.MakeDirectory("D:\\WORK").ok());
  ASSERT_TRUE(dos.MakeDirectory("C:\\HOME").ok());
  ASSERT_TRUE(dos.ChangeDirectory("D:\\WORK").ok());
  // Without a drive letter the change applies to the current drive, C:, and D: stays in WORK.
  ASSERT_TRUE(dos.ChangeDirectory("HOME").ok());
  // CurrentDirectory counts drives from 1 and takes 0 for the current one, so D: is 4.
  // CurrentDrive and SelectDrive count from 0, so there C: is 2 and D: is 3.
  EXPECT_EQ(*dos.CurrentDirectory(4), "WORK");
  EXPECT_EQ(*dos.CurrentDirectory(0), "HOME");
  EXPECT_EQ(dos.CurrentDrive(), 2);

  auto handle = dos.Create("D:REL.TXT", 0);  // relative to D:'s current directory
  ASSERT_TRUE(handle.ok());
  dos.Close(*handle);
  EXPECT_TRUE(dm.d().Exists("WORK/REL.TXT"));

  EXPECT_EQ(dos.SelectDrive(3), 26);
  EXPECT_EQ(dos.CurrentDrive(), 3);
  EXPECT_EQ(*dos.CurrentDirectory(0), "WORK");
  EXPECT_TRUE(dos.GetAttributes("REL.TXT").ok());

  // SelectDrive returns 26 here as well, though the drive does not change, so only CurrentDrive
  // tells whether a selection worked.
  EXPECT_EQ(dos.SelectDrive(10), 26);  // K: names no drive
  EXPECT_EQ(dos.CurrentDrive(), 3);
  EXPECT_EQ(dos.CurrentDirectory(11).error(), DosError::kInvalidDrive);
  // Opening a file on an unknown drive gives "path not found", unlike CurrentDirectory, which
  // reports an invalid drive.
  EXPECT_EQ(dos.Open("Q:\\X.TXT", OpenAccess::kRead).error(), DosError::kPathNotFound);
}

}  // namespace
}  // namespace quillbex::pc
