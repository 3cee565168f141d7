// Date and time services (2Ah-2Dh) of the DOS kernel. The DOS clock is the host's local
// time plus an offset: setting the date or time moves only the offset (the host clock is
// never touched), and the clock store keeps it between runs. A host program run from DOS sets
// the clock by storing an offset itself; the clock reads it when the program has ended.

#include <chrono>
#include <optional>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"

namespace quillbex::pc {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;

// A civil date and time as milliseconds on a plain day count (no time zone: both sides of
// every difference are local civil times).
milliseconds ToMilliseconds(const DosDateTime& when) {
  const std::chrono::year_month_day date{std::chrono::year{when.year},
                                         std::chrono::month{static_cast<unsigned>(when.month)},
                                         std::chrono::day{static_cast<unsigned>(when.day)}};
  const milliseconds day_start = std::chrono::sys_days{date}.time_since_epoch();
  return day_start + std::chrono::hours{when.hour} + std::chrono::minutes{when.minute} +
         std::chrono::seconds{when.second} + milliseconds{when.hundredths * 10};
}

DosDateTime FromMilliseconds(milliseconds value) {
  const auto day_count = std::chrono::floor<days>(value);
  const std::chrono::year_month_day date{std::chrono::sys_days{day_count}};
  milliseconds rest = value - day_count;
  DosDateTime when;
  when.year = static_cast<int>(date.year());
  when.month = static_cast<int>(static_cast<unsigned>(date.month()));
  when.day = static_cast<int>(static_cast<unsigned>(date.day()));
  when.hour = static_cast<int>(rest / std::chrono::hours{1});
  rest %= std::chrono::hours{1};
  when.minute = static_cast<int>(rest / std::chrono::minutes{1});
  rest %= std::chrono::minutes{1};
  when.second = static_cast<int>(rest / std::chrono::seconds{1});
  rest %= std::chrono::seconds{1};
  when.hundredths = static_cast<int>(rest.count() / 10);
  return when;
}

int Weekday(const DosDateTime& when) {
  const std::chrono::year_month_day date{std::chrono::year{when.year},
                                         std::chrono::month{static_cast<unsigned>(when.month)},
                                         std::chrono::day{static_cast<unsigned>(when.day)}};
  return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding());
}

// The dates DOS keeps (what 2Bh accepts): 1980-01-01 up to the end of 2099.
const DosDateTime kFirstDosDay{1980, 1, 1, 0, 0, 0, 0};
const DosDateTime kDayAfterTheLast{2100, 1, 1, 0, 0, 0, 0};

}  // namespace

bool DosKernel::Impl::KeepsDateInRange(milliseconds offset) const {
  // Compared as bounds on the offset, so that no offset, however large, overflows a sum.
  const milliseconds now = ToMilliseconds(clock.LocalTime());
  return offset >= ToMilliseconds(kFirstDosDay) - now &&
         offset < ToMilliseconds(kDayAfterTheLast) - now;
}

void DosKernel::Impl::LoadClockOffset() {
  const milliseconds stored = clock_store.Load();
  if (KeepsDateInRange(stored)) {
    clock_offset = stored;
    return;
  }
  // No setting of the date gives such an offset: it is damage, and the clock runs without it.
  clock_offset = milliseconds{0};
  ignored_clock_offset = stored;
}

std::optional<milliseconds> DosKernel::IgnoredClockOffset() const {
  return impl_->ignored_clock_offset;
}

DosDateTime DosKernel::Impl::DosNow() const {
  return FromMilliseconds(ToMilliseconds(clock.LocalTime()) + clock_offset);
}

void DosKernel::Impl::SetDosNow(const DosDateTime& when) {
  clock_offset = ToMilliseconds(when) - ToMilliseconds(clock.LocalTime());
}

void DosKernel::Impl::TakeOffsetStoredByProgram() {
  // An offset outside the dates DOS keeps is refused, as setting such a date is.
  const std::optional<milliseconds> offset = clock_store.Reread();
  if (offset && KeepsDateInRange(*offset)) clock_offset = *offset;
}

DosDate DosKernel::GetDate() const {
  impl_->Enter();
  const DosDateTime now = impl_->DosNow();
  return {now.year, now.month, now.day, Weekday(now)};
}

bool DosKernel::SetDate(int year, int month, int day) {
  Impl& k = *impl_;
  k.Enter();
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return false;
  DosDateTime when = k.DosNow();
  when.year = year;
  when.month = month;
  when.day = day;
  k.SetDosNow(when);
  k.clock_store.Save(k.clock_offset);
  return true;
}

DosTime DosKernel::GetTime() const {
  impl_->Enter();
  const DosDateTime now = impl_->DosNow();
  return {now.hour, now.minute, now.second, now.hundredths};
}

bool DosKernel::SetTime(int hour, int minute, int second, int hundredths) {
  Impl& k = *impl_;
  k.Enter();
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredths < 0 || hundredths > 99) {
    return false;
  }
  DosDateTime when = k.DosNow();
  when.hour = hour;
  when.minute = minute;
  when.second = second;
  when.hundredths = hundredths;
  k.SetDosNow(when);
  k.clock_store.Save(k.clock_offset);
  return true;
}

DosDateTime DosKernel::Now() const {
  return impl_->DosNow();  // the host's look at the clock: no DOS call, nothing serviced
}

}  // namespace quillbex::pc
