/*
 * Runs the kernel's handle-based file calls against a temporary host directory and checks both
 * sides: what the kernel returns, and what the directory holds afterwards. Tests put files in
 * place through `c`, act on them through `dos`, and look at the host again where the effect on
 * disk matters. A handle comes from an open or create call, is passed to reads, writes, seeks and
 * locks, and stops being valid once closed. Failures come back as a DosError inside the result, so
 * a result is unwrapped only where success is expected.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;

// The span points at the text's own storage, so the text has to outlive the call that uses it. Its
// length leaves out the terminating zero: "hello, world" gives 12 bytes.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Asks the host directly, bypassing the kernel, so a test can tell stored text from what
// GetAttributes makes of it. A negative size, as for an attribute that was never set, becomes
// "none". getxattr adds no terminating zero, hence the string built from the returned size.
std::string StoredXattr(const fs::path& path) {
  char value[32];
  const ssize_t size = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  return size < 0 ? "none" : std::string(value, static_cast<size_t>(size));
}

// gtest builds a new fixture for each test, so handle numbers start again at 5. `dos` and `c`
// refer into `tm` and must stay declared after it.
class DosFiles : public ::testing::Test {
 protected:
  TestMachine tm;
  DosKernel& dos = tm.machine().kernel();
  const testing::TempDir& c = tm.drive_c();

  // Makes a single Read from the handle's current position, so it returns what is left of the
  // file, up to 1024 bytes, and moves the position past it.
  std::string ReadAll(DosKernel::Handle handle) {
    std::vector<uint8_t> buffer(1024);
    auto count = dos.Read(handle, buffer);
    EXPECT_TRUE(count.ok());
    return std::string(buffer.begin(), buffer.begin() + *count);
  }
};

TEST_F(DosFiles, CreateWriteSeekReadRoundTrip) {
  auto handle = dos.Create("DATA.BIN", 0);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(*handle, 5);  // 0-4 are the standard devices
  EXPECT_EQ(*dos.Write(*handle, Bytes("hello, world")), 12);
  // Seeks return the new position from the start of the file. The `w` is at offset 7; reading
  // "world" moves to 12, five back from the end is 7 again, and two back from there is 5, the
  // comma that the next write replaces.
  EXPECT_EQ(*dos.Seek(*handle, 7, SeekOrigin::kStart), 7u);
  EXPECT_EQ(ReadAll(*handle), "world");
  EXPECT_EQ(*dos.Seek(*handle, -5, SeekOrigin::kEnd), 7u);
  EXPECT_EQ(*dos.Seek(*handle, -2, SeekOrigin::kCurrent), 5u);
  EXPECT_EQ(*dos.Write(*handle, Bytes(";")), 1);
  EXPECT_EQ(*dos.Seek(*handle, 0, SeekOrigin::kCurrent), 6u);
  EXPECT_TRUE(dos.Close(*handle).ok());
  EXPECT_EQ(c.ReadFile("DATA.BIN"), "hello; world");

  EXPECT_EQ(dos.Close(*handle).error(), DosError::kInvalidHandle);
  uint8_t byte = 0;
  EXPECT_EQ(dos.Read(*handle, {&byte, 1}).error(), DosError::kInvalidHandle);
  // Handle 1 belongs to a standard device, and this file call refuses it with the same error as a
  // closed handle.
  EXPECT_EQ(dos.Write(1, Bytes("x")).error(), DosError::kInvalidHandle);
}

TEST_F(DosFiles, OpenModesAndTheirErrors) {
  c.WriteFile("TEXT.TXT", "abc");
  c.WriteFile("SUB/KEEP.TXT", "");
  auto reader = dos.Open("TEXT.TXT", OpenAccess::kRead);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(dos.Write(*reader, Bytes("x")).error(), DosError::kAccessDenied);
  auto writer = dos.Open("TEXT.TXT", OpenAccess::kWrite);
  ASSERT_TRUE(writer.ok());
  EXPECT_NE(*writer, *reader);
  uint8_t byte = 0;
  EXPECT_EQ(dos.Read(*writer, {&byte, 1}).error(), DosError::kAccessDenied);
  EXPECT_EQ(*dos.Write(*writer, Bytes("X")), 1);
  // The two handles keep separate positions. The refused write did not move the reader, so it
  // still starts at offset 0 and sees the byte the writer has just replaced.
  EXPECT_EQ(ReadAll(*reader), "Xbc");  // no truncation on open

  EXPECT_EQ(dos.Open("MISSING.TXT", OpenAccess::kRead).error(), DosError::kFileNotFound);
  // The error tells where the lookup stopped: a missing last name is "file not found", while an
  // earlier name that is missing or is not a directory is "path not found". TEXT.TXT\X is the
  // second kind, since TEXT.TXT is a file.
  EXPECT_EQ(dos.Open("NODIR\\TEXT.TXT", OpenAccess::kRead).error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.Open("SUB", OpenAccess::kRead).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.Open("TEXT.TXT\\X", OpenAccess::kRead).error(), DosError::kPathNotFound);
  // The file exists, so this error can only come from the access value.
  EXPECT_EQ(dos.Open("TEXT.TXT", static_cast<OpenAccess>(3)).error(), DosError::kInvalidAccessCode);
  EXPECT_EQ(dos.Open("", OpenAccess::kRead).error(), DosError::kFileNotFound);
}

TEST_F(DosFiles, CreateTruncatesAndStoresTheAttributesAskedFor) {
  c.WriteFile("OLD.TXT", "previous content");
  auto handle = dos.Create("OLD.TXT", attr::kHidden);
  ASSERT_TRUE(handle.ok());
  dos.Close(*handle);
  EXPECT_EQ(c.ReadFile("OLD.TXT"), "");
  EXPECT_EQ(*dos.GetAttributes("OLD.TXT"), attr::kHidden);
  // The directory attribute is refused even for a free name, and the name of an existing directory
  // is refused whatever the attributes.
  EXPECT_EQ(dos.Create("SUBDIR", attr::kDirectory).error(), DosError::kAccessDenied);
  c.WriteFile("SUB/X", "");
  EXPECT_EQ(dos.Create("SUB", 0).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.Create("NODIR\\NEW.TXT", 0).error(), DosError::kPathNotFound);
}

TEST_F(DosFiles, ZeroLengthWriteCutsTheFileAtThePosition) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the `a`
  // of "and" would become part of it.
  c.WriteFile("LOG.TXT",
              "keep this\x1A"
              "and drop this");
  auto handle = dos.Open("LOG.TXT", OpenAccess::kReadWrite);
  ASSERT_TRUE(handle.ok());
  // "keep this" is 9 bytes long, so the position is on the \x1A byte and the empty write drops
  // that byte and everything after it. The count of 0 is success here, not a sign that nothing
  // happened.
  ASSERT_EQ(*dos.Seek(*handle, 9, SeekOrigin::kStart), 9u);
  EXPECT_EQ(*dos.Write(*handle, {}), 0);
  EXPECT_EQ(*dos.Seek(*handle, 0, SeekOrigin::kEnd), 9u);
  dos.Close(*handle);
  EXPECT_EQ(c.ReadFile("LOG.TXT"), "keep this");
}

TEST_F(DosFiles, AtMostTwentyHandlesIncludingTheStandardFive) {
  std::vector<DosKernel::Handle> handles;
  // Five standard handles and 15 files make 20, so the files get numbers 5 to 19.
  for (int i = 0; i < 15; ++i) {
    auto handle = dos.Create("F" + std::to_string(i), 0);
    ASSERT_TRUE(handle.ok()) << i;
    handles.push_back(*handle);
  }
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(dos.Open("F0", OpenAccess::kRead).error(), DosError::kTooManyOpenFiles);
  EXPECT_EQ(dos.Create("MORE", 0).error(), DosError::kTooManyOpenFiles);
  // The refused create must leave no file behind, so the handle limit has to be met before the
  // host is touched.
  EXPECT_FALSE(c.Exists("MORE"));
  dos.Close(handles[3]);
  // With the table full, the number just closed is the only free one, and the next open must reuse
  // it.
  EXPECT_EQ(*dos.Open("F0", OpenAccess::kRead), handles[3]);
}

TEST_F(DosFiles, AttributesRoundTripThroughTheHostXattr) {
  c.WriteFile("LOG.ON", "x");
  c.WriteFile("DIR/X", "");
  EXPECT_EQ(*dos.GetAttributes("LOG.ON"), 0);  // nothing stored yet: a normal file
  EXPECT_EQ(*dos.GetAttributes("DIR"), attr::kDirectory);

  ASSERT_TRUE(dos.SetAttributes("log.on", 7).ok());
  // The value is stored as hexadecimal text; 7 combines read-only (1), hidden (2) and system (4).
  EXPECT_EQ(StoredXattr(c.path() / "LOG.ON"), "0x7");
  EXPECT_EQ(*dos.GetAttributes("LOG.ON"), 7);
  // Read-only refuses writing, creating and deleting; hidden and system files still open.
  EXPECT_EQ(dos.Open("LOG.ON", OpenAccess::kWrite).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.Open("LOG.ON", OpenAccess::kReadWrite).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.Create("LOG.ON", 0).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.Delete("LOG.ON").error(), DosError::kAccessDenied);
  auto handle = dos.Open("LOG.ON", OpenAccess::kRead);
  ASSERT_TRUE(handle.ok());
  dos.Close(*handle);

  ASSERT_TRUE(dos.SetAttributes("LOG.ON", 0).ok());
  // Clearing stores "0x0" instead of removing the host attribute, so the host can tell this file
  // from one never set, though GetAttributes gives 0 for both.
  EXPECT_EQ(StoredXattr(c.path() / "LOG.ON"), "0x0");
  EXPECT_EQ(*dos.GetAttributes("LOG.ON"), 0);
  EXPECT_TRUE(dos.Open("LOG.ON", OpenAccess::kWrite).ok());

  ASSERT_TRUE(dos.SetAttributes("DIR", attr::kHidden | attr::kDirectory).ok());
  EXPECT_EQ(*dos.GetAttributes("DIR"), attr::kHidden | attr::kDirectory);
  // The directory bit is accepted where it agrees with what the entry is, as for DIR above, but it
  // cannot be put on a plain file.
  EXPECT_EQ(dos.SetAttributes("LOG.ON", attr::kDirectory).error(), DosError::kAccessDenied);
  EXPECT_EQ(dos.SetAttributes("LOG.ON", attr::kVolume).error(), DosError::kAccessDenied);

  EXPECT_EQ(dos.SetAttributes("MISSING.TXT", 7).error(), DosError::kFileNotFound);
  EXPECT_FALSE(c.Exists("MISSING.TXT"));
  EXPECT_EQ(dos.SetAttributes("NODIR\\X.TXT", 7).error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.GetAttributes("MISSING.TXT").error(), DosError::kFileNotFound);
}

TEST_F(DosFiles, WritingAFileLeavesItsAttributes) {
  c.WriteFile("LOG.ON", "");
  // Starts from a stored 0, so a write that turned on the archive bit would show up in the last
  // check.
  ASSERT_TRUE(dos.SetAttributes("LOG.ON", 0).ok());
  auto handle = dos.Open("LOG.ON", OpenAccess::kWrite);
  ASSERT_TRUE(handle.ok());
  dos.Write(*handle, Bytes("line"));
  dos.Close(*handle);
  EXPECT_EQ(*dos.GetAttributes("LOG.ON"), 0);
}

TEST_F(DosFiles, DeleteTakesOneNamedFile) {
  c.WriteFile("A.TXT", "");
  c.WriteFile("B.TXT", "");
  c.WriteFile("HID.TXT", "");
  c.WriteFile("DIR/X", "");
  ASSERT_TRUE(dos.SetAttributes("HID.TXT", attr::kHidden | attr::kSystem).ok());
  // Wildcards are not expanded: the pattern matches files that exist, yet it is reported as a name
  // not found and nothing is removed.
  EXPECT_EQ(dos.Delete("*.TXT").error(), DosError::kFileNotFound);
  EXPECT_TRUE(c.Exists("A.TXT"));
  EXPECT_TRUE(dos.Delete("a.txt").ok());
  EXPECT_FALSE(c.Exists("A.TXT"));
  EXPECT_TRUE(dos.Delete("HID.TXT").ok());  // only read-only protects from 41h
  EXPECT_EQ(dos.Delete("A.TXT").error(), DosError::kFileNotFound);
  EXPECT_EQ(dos.Delete("NODIR\\B.TXT").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos.Delete("DIR").error(), DosError::kAccessDenied);
  EXPECT_TRUE(c.Exists("B.TXT"));
}

TEST_F(DosFiles, AFullDiskGivesAShortCountNotAnError) {
  auto handle = dos.Create("BIG.DAT", 0);
  ASSERT_TRUE(handle.ok());
  // A file size limit stands in for a full disk: the host refuses bytes beyond it.
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // host write fail with an error the kernel can handle.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_limit;
  // Only the soft limit is lowered, so the process can raise it again afterwards without special
  // rights.
  limit.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string data(300, 'x');
  // The first write asks for 300 bytes and gets 100 in; the second starts at the limit and gets
  // none. Both results are kept and checked later, because the limit holds for the whole process
  // and a failing ASSERT would return before it was restored.
  const auto first = dos.Write(*handle, Bytes(data));
  const auto second = dos.Write(*handle, Bytes(data));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, 100);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, 0);
  EXPECT_EQ(*dos.Seek(*handle, 0, SeekOrigin::kCurrent), 100u);
  dos.Close(*handle);
}

TEST_F(DosFiles, CreateNewLeavesAnExistingFileAlone) {
  c.WriteFile("LOG.ON", "kept");
  // Create would have emptied this file; CreateNew reports that the name is taken and leaves the
  // content as it was.
  EXPECT_EQ(dos.CreateNew("LOG.ON", 0).error(), DosError::kFileExists);
  EXPECT_EQ(c.ReadFile("LOG.ON"), "kept");
  const auto made = dos.CreateNew("NEW.LOG", 0);
  ASSERT_TRUE(made.ok());
  dos.Close(*made);
  EXPECT_TRUE(c.Exists("NEW.LOG"));
}

TEST_F(DosFiles, ALockTakenOnAFileThatLostItsNameMeanwhileSaysSo) {
  c.WriteFile("LOGONS.LOG", "old");
  const auto handle = dos.Open("LOGONS.LOG", OpenAccess::kReadWrite);
  ASSERT_TRUE(handle.ok());
  // Another station took the file away and made a new one under the name.
  fs::remove(c.path() / "LOGONS.LOG");
  c.WriteFile("LOGONS.LOG", "new");
  // The open handle still refers to the removed file, while the name now leads to another one. A
  // lock on it would not hold off a station that opens the new file, so the caller has to learn of
  // it and open the name again.
  EXPECT_EQ(dos.Lock(*handle).error(), DosError::kFileNotFound);
  dos.Close(*handle);

  const auto again = dos.Open("LOGONS.LOG", OpenAccess::kReadWrite);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(dos.Lock(*again).ok());
  EXPECT_TRUE(dos.Commit(*again).ok());
  dos.Close(*again);
}

}  // namespace
}  // namespace quillbex::pc
