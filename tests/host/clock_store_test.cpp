// The clock stores: what a program stored in the offset file reaches the clock once, a
// store's own writes are no news, and an offset that cannot be stored is told.

#include "host/clock_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "support/test_machine.h"

namespace quillbex::host {
namespace {

using std::chrono::milliseconds;

class ClockStoreTest : public ::testing::Test {
 protected:
  // What a program run from DOS does to set the clock.
  void ProgramStores(const std::string& text) const { state_.WriteFile("clock-offset", text); }

  testing::TempDir state_;
  std::filesystem::path file_ = state_.path() / "clock-offset";
};

TEST_F(ClockStoreTest, TheFileStoreRereadsOnlyWhatOthersWrote) {
  FileClockStore store(file_);
  EXPECT_EQ(store.Reread(), std::nullopt);
  store.Save(milliseconds{1500});
  EXPECT_EQ(store.Reread(), std::nullopt);
  EXPECT_EQ(store.Load(), milliseconds{1500});

  ProgramStores("-250\n");
  EXPECT_EQ(store.Reread(), milliseconds{-250});
  EXPECT_EQ(store.Reread(), std::nullopt);  // taken once
  // The same offset written again is still a setting of the clock.
  std::filesystem::last_write_time(
      file_, std::filesystem::last_write_time(file_) + std::chrono::seconds{1});
  EXPECT_EQ(store.Reread(), milliseconds{-250});
  std::filesystem::remove(file_);  // no offset: the host's time
  EXPECT_EQ(store.Reread(), milliseconds{0});
}

TEST_F(ClockStoreTest, AnOffsetTheFileStoreCannotWriteIsToldAndTheOldFileKept) {
  state_.WriteFile("not-a-directory", "");
  FileClockStore blocked(state_.path() / "not-a-directory" / "clock-offset");
  blocked.Save(milliseconds{1500});
  ASSERT_TRUE(blocked.save_failure().has_value());
  EXPECT_NE(blocked.save_failure()->find("not-a-directory"), std::string::npos);
  EXPECT_EQ(blocked.Load(), milliseconds{0});

  // A directory where the new file would be written.
  ProgramStores("250\n");
  std::filesystem::create_directory(file_.string() + ".new");
  FileClockStore store(file_);
  store.Save(milliseconds{-40});
  ASSERT_TRUE(store.save_failure().has_value());
  EXPECT_EQ(state_.ReadFile("clock-offset"), "250\n");
  std::filesystem::remove(file_.string() + ".new");
  store.Save(milliseconds{-40});
  EXPECT_EQ(store.save_failure(), std::nullopt);
  EXPECT_EQ(store.Load(), milliseconds{-40});
}

TEST_F(ClockStoreTest, TheMemoryStoreTakesWhatAProgramWroteButNeverWritesTheFile) {
  ProgramStores("777\n");
  MemoryClockStore store(milliseconds{5}, file_);
  EXPECT_EQ(store.Load(), milliseconds{5});  // the file as found at start is not news
  EXPECT_EQ(store.Reread(), std::nullopt);
  store.Save(milliseconds{42});
  EXPECT_EQ(state_.ReadFile("clock-offset"), "777\n");
  EXPECT_EQ(store.Reread(), std::nullopt);
  EXPECT_EQ(store.Load(), milliseconds{42});

  ProgramStores("3600000\n");
  EXPECT_EQ(store.Reread(), milliseconds{3600000});
  EXPECT_EQ(store.Load(), milliseconds{3600000});

  MemoryClockStore without_file(milliseconds{9});
  EXPECT_EQ(without_file.Reread(), std::nullopt);
}

}  // namespace
}  // namespace quillbex::host
