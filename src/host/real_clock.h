#pragma once

#include <chrono>

#include "pc/peripherals.h"

namespace quillbex::host {

// The clock of a run in a real terminal: uptime from the host's steady clock since the clock
// was made, local time from the host's calendar clock and time zone.
class RealClock : public pc::Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  Duration Uptime() const override;
  pc::DosDateTime LocalTime() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// The host's local civil time now, with hundredths of a second.
pc::DosDateTime HostLocalTime();

}  // namespace quillbex::host
