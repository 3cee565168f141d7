/*
 * Checks what DOS calls do when a drive cannot be reached. The fixture puts E: on a directory that
 * does not exist, so a call there raises a critical error, and the installed handler's answer
 * decides whether the call fails or is tried again. The handlers note most errors in a shared
 * list, which shows how often and with what details they were called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "pc/dos_test_machine.h"
#include "pc/kernel/dos_kernel.h"
#include "support/test_machine.h"

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using testing::DosMachine;
using testing::TempDir;

// Drive E: stands on a directory that is not there (a drive with no disk in it).
class DosCriticalErrors : public ::testing::Test {
 protected:
  DosCriticalErrors() : missing(base.path() / "NOTHERE"), dm(testing::WithDrive('E', missing)) {}

  // Installs a handler that notes the error and gives the same answer each time. A test calls it
  // before the DOS calls it means to watch.
  void Answer(CriticalAction action) {
    dm.machine().SetCriticalErrorVector([this, action](const CriticalError& error) {
      seen.push_back(error);
      return action;
    });
  }

  // The order matters, since members are built in the order declared: missing needs base, dm needs
  // missing, and dos refers into dm.
  TempDir base;
  fs::path missing;
  DosMachine dm;
  DosKernel& dos = dm.kernel();
  std::vector<CriticalError> seen;
};

TEST_F(DosCriticalErrors, AMissingDriveDirectoryIsDriveNotReadyOnEveryCall) {
  Answer(CriticalAction::kFail);
  EXPECT_EQ(dos.Open("E:\\X.TXT", OpenAccess::kRead).error(), DosError::kFailOnInt24);
  EXPECT_EQ(dos.MakeDirectory("E:\\NEW").error(), DosError::kFailOnInt24);
  EXPECT_EQ(dos.FindFirst("E:\\*.*", 6).error(), DosError::kFailOnInt24);
  EXPECT_EQ(dos.SetAttributes("E:\\X.TXT", 0).error(), DosError::kFailOnInt24);
  ASSERT_EQ(seen.size(), 4u);
  for (const CriticalError& error : seen) {
    // Drives count from 0 for A: here, so E: is 4.
    EXPECT_EQ(error.drive, 4);
    EXPECT_EQ(error.code, CriticalErrorCode::kDriveNotReady);
  }
  // Opening for reading counts as a read and making a directory as a write.
  EXPECT_FALSE(seen[0].writing);
  EXPECT_TRUE(seen[1].writing);
  EXPECT_FALSE(fs::exists(missing));

  // Other drives are not affected; E: stays selectable.
  EXPECT_TRUE(dos.MakeDirectory("C:\\FINE").ok());
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(DosCriticalErrors, IgnoreAndNoHandlerFailTheCallToo) {
  Answer(CriticalAction::kIgnore);
  EXPECT_EQ(dos.Delete("E:\\X.TXT").error(), DosError::kFailOnInt24);
  dm.machine().SetCriticalErrorVector(nullptr);
  EXPECT_EQ(dos.ChangeDirectory("E:\\").error(), DosError::kFailOnInt24);
}

TEST_F(DosCriticalErrors, RetryTriesTheCallAgain) {
  dm.machine().SetCriticalErrorVector([this](const CriticalError& error) {
    seen.push_back(error);
    fs::create_directories(missing);  // the disk is put in
    std::ofstream(missing / "X.TXT") << "late";
    return CriticalAction::kRetry;
  });
  auto handle = dos.Open("E:\\X.TXT", OpenAccess::kRead);
  ASSERT_TRUE(handle.ok());
  // One error means that the second try found the file, with no further question to the handler.
  EXPECT_EQ(seen.size(), 1u);
  dos.Close(*handle);
}

// The exception passes out through the DOS call. The fifteen creates that follow would run short
// if Create or Open had kept a handle on the way.
TEST_F(DosCriticalErrors, AHandlerThatThrowsLeavesTheKernelConsistent) {
  dm.machine().SetCriticalErrorVector([](const CriticalError&) -> CriticalAction {
    throw std::runtime_error("fatal error report");
  });
  EXPECT_THROW(dos.Create("E:\\X.TXT", 0), std::runtime_error);
  EXPECT_THROW(dos.Open("E:\\X.TXT", OpenAccess::kRead), std::runtime_error);
  // No handle was taken by the failed calls: all fifteen are still free.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(dos.Create("C:\\F" + std::to_string(i), 0).ok()) << i;
  // The failed calls on E: leave C: as the current drive.
  EXPECT_EQ(dos.CurrentDrive(), 2);
}

}  // namespace
}  // namespace quillbex::pc
