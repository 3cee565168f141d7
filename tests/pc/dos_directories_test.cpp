/*
 * Checks making, changing and removing directories through the DOS kernel, with the results
 * compared on the host's side. The fixture shares one machine between dos, which makes the calls,
 * and c, the host directory behind drive C:. Names given in lower case must match or create
 * upper-case ones.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;

// Both references point into tm, so it has to be declared first.
class DosDirectories : public ::testing::Test {
 protected:
  TestMachine tm;
  DosKernel& dos = tm.machine().kernel();
  const testing::TempDir& c = tm.drive_c();
};

TEST_F(DosDirectories, MakeDirectoryAndItsErrors) {
  ASSERT_TRUE(dos.MakeDirectory("\\logdata").ok());
  EXPECT_TRUE(fs::is_directory(c.path() / "LOGDATA"));
  EXPECT_EQ(dos.MakeDirectory("\\LOGDATA").error(), DosError::kAccessDenied);
  c.WriteFile("FILE.TXT", "");
  EXPECT_EQ(dos.MakeDirectory("FILE.TXT").error(), DosError::kAccessDenied);
  // A missing parent is a path error, and the parent is not made along the way. A name already
  // taken, by a directory or a file, is access denied.
  EXPECT_EQ(dos.MakeDirectory("\\NOPARENT\\CHILD").error(), DosError::kPathNotFound);
  EXPECT_FALSE(c.Exists("NOPARENT"));
  EXPECT_EQ(dos.MakeDirectory("\\").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.MakeDirectory("").error(), DosError::kPathNotFound);
  EXPECT_TRUE(dos.MakeDirectory("LOGDATA\\INNER").ok());
  EXPECT_TRUE(fs::is_directory(c.path() / "LOGDATA/INNER"));
}

TEST_F(DosDirectories, ChangeDirectoryAndTheCurrentDirectoryForm) {
  c.WriteFile("BIN/OLD/X.TXT", "");
  // Drive 0 means the current drive here and 3 means C:. The root is the empty string, and no path
  // has a leading backslash.
  EXPECT_EQ(*dos.CurrentDirectory(0), "");
  ASSERT_TRUE(dos.ChangeDirectory("bin").ok());
  ASSERT_TRUE(dos.ChangeDirectory("old").ok());
  EXPECT_EQ(*dos.CurrentDirectory(0), "BIN\\OLD");
  EXPECT_EQ(*dos.CurrentDirectory(3), "BIN\\OLD");  // C: by number
  EXPECT_TRUE(dos.GetAttributes("X.TXT").ok());
  ASSERT_TRUE(dos.ChangeDirectory("..").ok());
  EXPECT_EQ(*dos.CurrentDirectory(0), "BIN");

  EXPECT_EQ(dos.ChangeDirectory("OLD\\X.TXT").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.ChangeDirectory("MISSING").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.ChangeDirectory("").error(), DosError::kPathNotFound);
  // The three refused changes leave the current directory where it was.
  EXPECT_EQ(*dos.CurrentDirectory(0), "BIN");
  ASSERT_TRUE(dos.ChangeDirectory("\\").ok());
  EXPECT_EQ(*dos.CurrentDirectory(0), "");
}

TEST_F(DosDirectories, RemoveDirectoryAndItsErrors) {
  c.WriteFile("FULL/X.TXT", "");
  c.WriteFile("HOSTONLY/.keep", "");  // invisible to DOS, but the directory is not empty
  fs::create_directories(c.path() / "EMPTY");
  fs::create_directories(c.path() / "HERE");
  ASSERT_TRUE(dos.ChangeDirectory("HERE").ok());
  // HERE is empty, so only its being current stops the removal; after the change to the root it
  // succeeds.
  EXPECT_EQ(dos.RemoveDirectory("\\HERE").error(), DosError::kCurrentDirectory);
  EXPECT_EQ(dos.RemoveDirectory("\\FULL").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.RemoveDirectory("\\HOSTONLY").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.RemoveDirectory("\\MISSING").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.RemoveDirectory("\\FULL\\X.TXT").error(), DosError::kPathNotFound);
  // The relative path starts from HERE, so it names EMPTY in the root.
  EXPECT_TRUE(dos.RemoveDirectory("..\\empty").ok());
  EXPECT_FALSE(c.Exists("EMPTY"));
  ASSERT_TRUE(dos.ChangeDirectory("\\").ok());
  EXPECT_TRUE(dos.RemoveDirectory("HERE").ok());
}

}  // namespace
}  // namespace quillbex::pc
