/*
 * Checks how the DOS clock is made from the host's time and a stored offset. Setting the date or
 * time through the kernel changes the offset and never the host's time, and the store carries it
 * to the next run. A configured start time takes the place of the stored offset, so tests of the
 * offset clear it first. The tests move a virtual clock with AdvanceTo, so the results are exact.
 * The last two tests cover process data and the timer interrupts that a DOS call lets in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "pc/dos_test_machine.h"
#include "pc/kernel/dos_kernel.h"

namespace quillbex::pc {
namespace {

using namespace std::chrono_literals;
using testing::DosMachine;
using testing::DosMachineOptions;

TEST(DosClock, AStartTimeSetsTheClockForTheRunOnly) {
  DosMachineOptions options;
  options.start_time = DosDateTime{1999, 12, 31, 23, 59, 0, 0};
  options.stored_offset = 5h;
  DosMachine dm(options);
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{1999, 12, 31, 23, 59, 0, 0}));
  // 61.5 seconds after 23:59:00 is 00:00:01.50 on the next day, which carries through the month,
  // the year and the century. The last field counts hundredths, hence 50.
  dm.clock().AdvanceTo(61500ms);
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2000, 1, 1, 0, 0, 1, 50}));
  const DosDate date = dm.kernel().GetDate();
  EXPECT_EQ(date.year, 2000);
  EXPECT_EQ(date.weekday, 6);  // a Saturday
  // The five hours were not applied above, and the run must not overwrite them either.
  EXPECT_EQ(dm.store().Load(), 5h);
}

TEST(DosClock, WithoutAStartTimeTheStoredOffsetApplies) {
  DosMachineOptions options;
  options.start_time.reset();
  // Going back 26 hours crosses one midnight: 09:05:33 on the 22nd becomes 07:05:33 on the 21st.
  options.stored_offset = -(24h + 2h);
  DosMachine dm(options);  // host time 2026-12-22 09:05:33
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2026, 12, 21, 7, 5, 33, 0}));
  const DosTime time = dm.kernel().GetTime();
  EXPECT_EQ(time.hour, 7);
  EXPECT_EQ(dm.kernel().GetDate().weekday, 1);  // a Monday
}

// Host time in these tests: 2026-12-22 09:05:33. A stored offset counts only when it keeps the
// DOS date within 1980-2099; any other is ignored (and reported), whatever its size.
TEST(DosClock, AStoredOffsetOutsideTheDosYearsIsIgnored) {
  using std::chrono::milliseconds;
  // Gives midnight of a date as time since 1970, so that the offsets below can be worked out by
  // subtraction.
  const auto at = [](int year, unsigned month, unsigned day) {
    return std::chrono::sys_days{std::chrono::year{year} / month / day}.time_since_epoch();
  };
  const milliseconds host = at(2026, 12, 22) + 9h + 5min + 33s;
  // This offset lands exactly on the first moment DOS can hold, and the next one on the first
  // moment it cannot. The cases step across each: 1 ms before the first is refused, and 10 ms
  // before the second is the last hundredth of 2099.
  const milliseconds to_first_day = at(1980, 1, 1) - host;
  const milliseconds to_year_2100 = at(2100, 1, 1) - host;
  struct Case {
    milliseconds offset;
    bool kept;
    DosDateTime now;
  };
  const DosDateTime host_time{2026, 12, 22, 9, 5, 33, 0};
  // The two int64 extremes check the range test itself: adding the host's time to the largest
  // would overflow, so the limits have to be compared without forming that sum.
  for (const Case& c : {
           Case{0ms, true, host_time},
           Case{-5h, true, {2026, 12, 22, 4, 5, 33, 0}},
           Case{to_first_day, true, {1980, 1, 1, 0, 0, 0, 0}},
           Case{to_year_2100 - 10ms, true, {2099, 12, 31, 23, 59, 59, 99}},
           Case{to_first_day - 1ms, false, host_time},
           Case{to_year_2100, false, host_time},
           Case{-host, false, host_time},  // 1970
           Case{milliseconds{std::numeric_limits<int64_t>::max()}, false, host_time},
           Case{milliseconds{std::numeric_limits<int64_t>::min()}, false, host_time},
       }) {
    SCOPED_TRACE(c.offset.count());
    DosMachineOptions options;
    options.start_time.reset();
    options.stored_offset = c.offset;
    DosMachine dm(options);
    EXPECT_EQ(dm.kernel().Now(), c.now);
    // The refused offset is reported unchanged, while a kept one reports nothing.
    EXPECT_EQ(dm.kernel().IgnoredClockOffset(), c.kept ? std::nullopt : std::optional{c.offset});
    EXPECT_EQ(dm.store().Load(), c.offset);  // left as it is stored
  }
}

TEST(DosClock, SettingTheDateOrTimeMovesOnlyTheOffsetAndSavesIt) {
  DosMachine dm;  // DOS time = host time = 2026-12-22 09:05:33
  ASSERT_TRUE(dm.kernel().SetDate(1990, 8, 14));
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{1990, 8, 14, 9, 5, 33, 0}));
  EXPECT_EQ(dm.clock().LocalTime(), (DosDateTime{2026, 12, 22, 9, 5, 33, 0}));
  const auto saved = dm.store().Load();
  // The time of day is the same, so the offset is whole days: 13279 back from 2026-12-22 to
  // 1990-08-14. The bound of 36 years of 365 days is 13140, so the saved value must lie beyond it.
  EXPECT_LT(saved, -(36 * 365 * 24h));

  ASSERT_TRUE(dm.kernel().SetTime(23, 0, 10, 50));
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{1990, 8, 14, 23, 0, 10, 50}));
  // Time runs on from the new setting: an hour after 23:00:10.50 is past midnight, so the date
  // moves too.
  dm.clock().AdvanceTo(3600s);
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{1990, 8, 15, 0, 0, 10, 50}));

  // The next run, without a start time, finds the clock where this one left it.
  DosMachineOptions next;
  next.start_time.reset();
  // The offset was saved before the hour passed and does not include it. The new machine starts at
  // the host's 09:05:33 again and so shows 23:00:10.50 on the 14th.
  next.stored_offset = dm.store().Load();
  DosMachine later(next);
  EXPECT_EQ(later.kernel().Now(), (DosDateTime{1990, 8, 14, 23, 0, 10, 50}));
}

TEST(DosClock, InvalidDatesAndTimesAreRefusedAndNothingIsSaved) {
  DosMachine dm;
  const DosDateTime before = dm.kernel().Now();
  struct Date {
    int year, month, day;
  };
  // The list steps just outside each limit: the years 1980 to 2099, the months, and the days of
  // the given month. 1990 is no leap year, so it has no 29 February.
  for (const Date& d : {Date{1979, 12, 31}, Date{2100, 1, 1}, Date{1990, 13, 1}, Date{1990, 2, 29},
                        Date{1990, 4, 31}, Date{1990, 0, 10}, Date{1990, 1, 0}}) {
    EXPECT_FALSE(dm.kernel().SetDate(d.year, d.month, d.day))
        << d.year << "-" << d.month << "-" << d.day;
  }
  // 2000 is a leap year because it divides by 400. These two calls do move the date, which is why
  // the year is 2099 at the end.
  EXPECT_TRUE(dm.kernel().SetDate(2000, 2, 29));
  EXPECT_TRUE(dm.kernel().SetDate(2099, 12, 31));
  EXPECT_FALSE(dm.kernel().SetTime(24, 0, 0, 0));
  EXPECT_FALSE(dm.kernel().SetTime(12, 60, 0, 0));
  EXPECT_FALSE(dm.kernel().SetTime(12, 0, 60, 0));
  EXPECT_FALSE(dm.kernel().SetTime(12, 0, 0, 100));
  EXPECT_FALSE(dm.kernel().SetTime(-1, 0, 0, 0));
  const DosDateTime after = dm.kernel().Now();
  EXPECT_EQ(after.year, 2099);
  // The virtual clock has not moved, so hour and minute still match unless a refused SetTime
  // changed them.
  EXPECT_EQ(after.hour, before.hour);
  EXPECT_EQ(after.minute, before.minute);
}

// A host program sets the DOS clock by storing an offset; the clock takes it when the program
// has ended, and keeps its own when the program stored none.
TEST(DosClock, AProgramThatStoresAnOffsetSetsTheClock) {
  testing::TempDir state;
  const std::filesystem::path offset_file = state.path() / "clock-offset";
  DosMachineOptions options;
  options.stored_offset_file = offset_file;
  // The script learns from this variable where to leave its offset, in the same file the machine
  // is told to look at.
  options.environment = {"OFFSET_FILE=" + offset_file.string()};
  DosMachine dm(options);  // DOS time = host time = 2026-12-22 09:05:33
  // Writes a shell script under a DOS name. It needs the execute permission, or Exec would refuse
  // to run it.
  auto program = [&dm](const std::string& name, const std::string& body) {
    dm.c().WriteFile(name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(dm.c().path() / name, std::filesystem::perms::owner_all);
  };
  program("SETCLOCK.COM", "echo 3600000 > \"$OFFSET_FILE\"\n");
  program("NOTHING.COM", "exit 0\n");
  program("FARAWAY.COM", "echo 6307200000000 > \"$OFFSET_FILE\"\n");  // 200 years ahead
  const std::string tail = "\r";

  // Moves the clock off the host's time, so that NOTHING.COM would show a reset to a zero offset.
  ASSERT_TRUE(dm.kernel().SetTime(20, 0, 0, 0));
  ASSERT_TRUE(dm.kernel().Exec("C:\\NOTHING.COM", tail).ok());
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2026, 12, 22, 20, 0, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists(offset_file));  // the machine itself never writes it

  ASSERT_TRUE(dm.kernel().Exec("C:\\SETCLOCK.COM", tail).ok());
  // 3600000 ms is one hour, counted from the host's 09:05:33. It replaces the offset that SetTime
  // made and is not added to it.
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2026, 12, 22, 10, 5, 33, 0}));
  ASSERT_TRUE(dm.kernel().SetTime(8, 0, 0, 0));
  // The offset that SETCLOCK.COM stored must not be taken a second time, which would bring back
  // 10:05:33.
  ASSERT_TRUE(dm.kernel().Exec("C:\\NOTHING.COM", tail).ok());
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2026, 12, 22, 8, 0, 0, 0}));
  // An offset beyond the dates DOS keeps is refused, as such a date would be.
  ASSERT_TRUE(dm.kernel().Exec("C:\\FARAWAY.COM", tail).ok());
  EXPECT_EQ(dm.kernel().Now(), (DosDateTime{2026, 12, 22, 8, 0, 0, 0}));
}

TEST(DosProcess, EnvironmentTailAndBreakCheck) {
  DosMachineOptions options;
  options.environment = {"COMSPEC=C:\\COMMAND.COM", "LOGDIR=C:\\LOGDATA"};
  options.command_tail = "  q m";
  DosMachine dm(options);
  // Environment and tail come back exactly as given, with the tail's leading blanks. Break
  // checking starts off.
  EXPECT_EQ(dm.kernel().Environment(), options.environment);
  EXPECT_EQ(dm.kernel().CommandTail(), "  q m");
  EXPECT_FALSE(dm.kernel().BreakCheck());
  dm.kernel().SetBreakCheck(true);
  EXPECT_TRUE(dm.kernel().BreakCheck());
}

TEST(DosProcess, ServicesLetDueInterruptsRunFirst) {
  DosMachine dm;
  int ticks = 0;
  dm.machine().SetTimerVector([&ticks](uint64_t n) { ticks += static_cast<int>(n); });
  dm.clock().AdvanceTo(1s);
  // Called only for its side effect: entering a DOS service delivers the ticks that fell due
  // during the second. That is about 18.2, and the bound of 17 leaves room for where the count
  // starts.
  dm.kernel().GetDate();
  EXPECT_GE(ticks, 17);
}

}  // namespace
}  // namespace quillbex::pc
