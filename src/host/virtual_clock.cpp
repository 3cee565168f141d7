/*
 * Adds elapsed time to a civil date by turning both into one moment on a millisecond time line and
 * splitting the sum again. VirtualClock works out local time from its start and the total uptime
 * at each call, so rounding does not build up.
 */
#include "host/virtual_clock.h"

#include <chrono>

namespace quillbex::host {

pc::DosDateTime AddToDateTime(const pc::DosDateTime& start, pc::Clock::Duration elapsed) {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{start.year}, month{static_cast<unsigned>(start.month)},
                                      std::chrono::day{static_cast<unsigned>(start.day)}};
  const milliseconds since_midnight = hours{start.hour} + minutes{start.minute} +
                                      seconds{start.second} + milliseconds{start.hundredths * 10};
  const sys_time<milliseconds> moment = day + since_midnight + elapsed;
  // What is left past midnight is the time of day: 1990-12-31 23:59:59.50 plus 600 ms gives
  // 1991-01-01 and 100 ms, so hundredths is 10.
  const sys_days new_day = floor<days>(moment);
  const year_month_day ymd{new_day};
  const hh_mm_ss<milliseconds> time{moment - new_day};
  pc::DosDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(time.hours().count());
  out.minute = static_cast<int>(time.minutes().count());
  out.second = static_cast<int>(time.seconds().count());
  out.hundredths = static_cast<int>(time.subseconds().count() / 10);
  return out;
}

pc::DosDateTime VirtualClock::LocalTime() const { return AddToDateTime(start_, uptime_); }

}  // namespace quillbex::host
