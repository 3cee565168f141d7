#pragma once

#include "pc/peripherals.h"

namespace quillbex::host {

// The clock of a headless run: time moves only when the scripted terminal advances it, so a
// pause costs no real time. Local time starts at `start` and moves with the uptime.
class VirtualClock : public pc::Clock {
 public:
  explicit VirtualClock(pc::DosDateTime start) : start_(start) {}
  Duration Uptime() const override { return uptime_; }
  pc::DosDateTime LocalTime() const override;
  void AdvanceTo(Duration uptime) {
    if (uptime > uptime_) uptime_ = uptime;
  }

 private:
  pc::DosDateTime start_;
  Duration uptime_{0};
};

// Adds `elapsed` to a civil date and time (days roll over months and years).
pc::DosDateTime AddToDateTime(const pc::DosDateTime& start, pc::Clock::Duration elapsed);

}  // namespace quillbex::host
