/*
 * Checks the drive used when the user maps none, and how parsed options become the DOS
 * configuration. The first tests cover the program file's bytes, laying out the drive and the
 * choice of its host path. The later ones pass options through MakeDosConfig, which lays out that
 * same drive when C: is not mapped. Tests that depend on HOME or the XDG variables set them
 * through a scoped object, so the user's own values come back afterwards.
 */
#include "host/default_drive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/options.h"
#include "host/run_setup.h"
#include "support/test_machine.h"

namespace quillbex::host {
namespace {

using ::testing::HasSubstr;

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was not set before is removed, because an empty value is not the same as
      // none.
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDrive, ProgramFileCarriesTheSettingsBlockAndZerosElsewhere) {
  const std::vector<uint8_t> image = ProgramFileImage();
  // Offset 480 is read below, so a shorter image has to end the test here.
  ASSERT_GE(image.size(), 481u);
  EXPECT_EQ(image[204], 15);
  EXPECT_EQ(image[209], 20);
  EXPECT_EQ(image[447], 1);
  EXPECT_EQ(image[463], 1);
  EXPECT_EQ(image[479], 0xE9);  // 2025 = 07E9h, low byte first
  EXPECT_EQ(image[480], 0x07);
  for (size_t i = 0; i < image.size(); ++i) {
    if (i == 204 || i == 209 || i == 447 || i == 463 || i == 479 || i == 480) continue;
    EXPECT_EQ(image[i], 0) << "offset " << i;
  }
  ProgramSettings negative = kDefaultProgramSettings;
  // The lowest 16-bit value shows the sign is kept: -32768 is 8000h, stored as 00h, 80h.
  negative.min_year = -32768;
  EXPECT_EQ(ProgramFileImage(negative)[479], 0x00);
  EXPECT_EQ(ProgramFileImage(negative)[480], 0x80);
}

TEST(DefaultDrive, LaidOutOnFirstUseOnly) {
  testing::TempDir base;
  const std::filesystem::path drive = base.path() / "quillbex" / "drive_c";
  LayOutDefaultDrive(drive);
  const std::vector<uint8_t> image = ProgramFileImage();
  EXPECT_EQ(base.ReadFile("quillbex/drive_c/QUILLBEX.EXE"),
            std::string(image.begin(), image.end()));
  // A drive already there is the user's: a removed program file is not put back.
  std::filesystem::remove(drive / "QUILLBEX.EXE");
  LayOutDefaultDrive(drive);
  EXPECT_FALSE(base.Exists("quillbex/drive_c/QUILLBEX.EXE"));
}

TEST(DefaultDrive, DirectoriesFollowXdgVariablesElseHome) {
  ScopedVariable home("HOME", "/home/someone");
  {
    ScopedVariable data("XDG_DATA_HOME", "/data");
    ScopedVariable state("XDG_STATE_HOME", "/state");
    EXPECT_EQ(DefaultDrivePath(), "/data/quillbex/drive_c");
    EXPECT_EQ(ClockOffsetPath(), "/state/quillbex/clock-offset");
  }
  // Neither a relative path nor an empty value counts as a setting, so both paths fall back to
  // HOME.
  ScopedVariable data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedVariable state("XDG_STATE_HOME", "");
  EXPECT_EQ(DefaultDrivePath(), "/home/someone/.local/share/quillbex/drive_c");
  EXPECT_EQ(ClockOffsetPath(), "/home/someone/.local/state/quillbex/clock-offset");
}

TEST(RunSetup, DosConfigurationFromTheOptions) {
  testing::TempDir data, d;
  // C: is left unmapped below, so the default drive gets laid out; this puts it in the temporary
  // directory.
  ScopedVariable xdg("XDG_DATA_HOME", data.path().string());
  Options options;
  options.drives['D'] = d.path();
  options.cwd_drive = 'D';
  options.cwd_directory = "\\LOGS";
  options.command_tail = "/q caf\u00E9";
  options.clock = pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0};
  const pc::DosConfig dos = MakeDosConfig(options, {"LOGDIR=C:\\LOGS", "NAME=\u20AC", "broken"});
  EXPECT_EQ(dos.drives.at('D'), d.path());
  EXPECT_EQ(dos.drives.at('C'), data.path() / "quillbex" / "drive_c");  // the default drive
  EXPECT_TRUE(data.Exists("quillbex/drive_c/QUILLBEX.EXE"));
  EXPECT_EQ(dos.current_drive, 'D');
  EXPECT_EQ(dos.current_directory, "\\LOGS");
  // The UTF-8 é becomes the single code page 437 byte 82h. In the environment, the euro sign,
  // which that page lacks, becomes "?", and "broken" is dropped for want of a "=".
  EXPECT_EQ(dos.command_tail, "/q caf\x82");
  EXPECT_EQ(dos.environment, (std::vector<std::string>{"LOGDIR=C:\\LOGS", "NAME=?"}));
  EXPECT_EQ(dos.start_time, options.clock);
}

TEST(RunSetup, TailsDosCannotTakeAndUnmappedDrivesAreUsageErrors) {
  testing::TempDir c;
  Options options;
  options.drives['C'] = c.path();
  // Unlike in the environment, a character without a DOS code is refused here, not replaced.
  options.command_tail = "\u20AC";
  EXPECT_THROW(MakeDosConfig(options, {}), UsageError);
  // DOS keeps the tail in 128 bytes together with a length byte and a closing carriage return,
  // which leaves 126 for the text.
  options.command_tail = std::string(127, 'x');
  EXPECT_THROW(MakeDosConfig(options, {}), UsageError);
  options.command_tail = std::string(126, 'x');
  EXPECT_NO_THROW(MakeDosConfig(options, {}));
  options.cwd_drive = 'E';
  try {
    MakeDosConfig(options, {});
    ADD_FAILURE() << "drive E: accepted";
  } catch (const UsageError& error) {
    EXPECT_THAT(error.what(), HasSubstr("E:"));
  }
}

}  // namespace
}  // namespace quillbex::host
