#include "host/scripted_terminal.h"

#include <chrono>

#include "host/screen_text.h"

namespace quillbex::host {

const char* WaitKindName(pc::WaitKind kind) {
  switch (kind) {
    case pc::WaitKind::kPause:
      return "pause";
    case pc::WaitKind::kKey:
      return "key";
    case pc::WaitKind::kIdle:
      return "idle";
  }
  return "idle";
}

ScriptedTerminal::ScriptedTerminal(std::vector<ScriptItem> script, VirtualClock& clock,
                                   std::ostream* transcript, ScreenFormat transcript_format)
    : script_(script.begin(), script.end()),
      clock_(clock),
      transcript_(transcript),
      transcript_format_(transcript_format) {}

void ScriptedTerminal::Show(const pc::Frame& frame) { last_frame_ = frame; }

void ScriptedTerminal::BeginWait(const pc::Frame& frame, pc::WaitKind kind) {
  last_frame_ = frame;
  if (transcript_ != nullptr)
    *transcript_ << TranscriptEntry(frame, WaitKindName(kind), transcript_format_);
}

pc::Clock::Duration ScriptedTerminal::DueTime() const {
  const auto wait = std::chrono::duration_cast<pc::Clock::Duration>(
      std::chrono::duration<double>(script_.front().wait_seconds));
  return last_typed_ + wait;
}

std::vector<uint8_t> ScriptedTerminal::TakeTypedBytes(pc::KeyIntake intake) {
  // A scripted person types when asked (the type-ahead then has room); a timed key falls due
  // whatever the program is doing, as a person types without looking.
  std::vector<uint8_t> typed;
  const bool wants_key = intake == pc::KeyIntake::kWanted;
  while (!script_.empty()) {
    const ScriptItem& next = script_.front();
    const bool timed = next.wait_seconds > 0;
    if (timed ? clock_.Uptime() < DueTime() : !(wants_key || release_next_)) break;
    release_next_ = false;
    typed.insert(typed.end(), next.bytes.begin(), next.bytes.end());
    last_typed_ = clock_.Uptime();
    script_.pop_front();
    if (!typed.empty()) break;  // one key at a time; a bare trailing wait types nothing
  }
  return typed;
}

void ScriptedTerminal::WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) {
  if (script_.empty()) {
    if (kind != pc::WaitKind::kPause || deadline == kForever) throw pc::ScriptExhausted();
    clock_.AdvanceTo(deadline);
    return;
  }
  if (script_.front().wait_seconds > 0) {
    clock_.AdvanceTo(std::min(deadline, DueTime()));
    return;
  }
  // An untimed key waits for the program to look at the keyboard. A program that waits for a
  // key, or idles, gets it typed now, without time passing: a person at the machine just
  // types it.
  if (kind != pc::WaitKind::kPause || deadline == kForever) {
    release_next_ = true;
    return;
  }
  clock_.AdvanceTo(deadline);
}

void ScriptedTerminal::Finish(const pc::Frame& frame) {
  last_frame_ = frame;
  if (transcript_ != nullptr) *transcript_ << TranscriptEntry(frame, "end", transcript_format_);
}

}  // namespace quillbex::host
