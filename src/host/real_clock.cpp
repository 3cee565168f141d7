/*
 * Derives the machine's elapsed time and calendar date from separate host clocks, so setting the
 * host's date leaves uptime undisturbed.
 */
#include "host/real_clock.h"

#include <ctime>

namespace quillbex::host {

pc::Clock::Duration RealClock::Uptime() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

pc::DosDateTime RealClock::LocalTime() const { return HostLocalTime(); }

pc::DosDateTime HostLocalTime() {
  using namespace std::chrono;
  // A single reading supplies both seconds and fraction; two readings could straddle a second and
  // disagree.
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t seconds = system_clock::to_time_t(time_point_cast<std::chrono::seconds>(now));
  const auto milliseconds_part = (now.time_since_epoch() % 1000).count();
  std::tm local{};
  localtime_r(&seconds, &local);
  pc::DosDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  // Integer division drops the last digit: 987 ms gives 98, keeping the result within 0 to 99.
  t.hundredths =
      static_cast<int>((milliseconds_part < 0 ? milliseconds_part + 1000 : milliseconds_part) / 10);
  return t;
}

}  // namespace quillbex::host
