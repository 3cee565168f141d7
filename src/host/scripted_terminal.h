#pragma once

// The terminal of a headless run: keys come from a key script, time is virtual, and the screen
// can be written to files. Nothing touches the real terminal.
//
// Each scripted key is typed when the program next reads or polls the keyboard with its
// type-ahead empty, as a person types after seeing the prompt; a key behind <wait N> is typed
// N seconds after the previous one, whatever the program is doing then. A wait costs no real
// time: the virtual clock jumps to the next thing due. When the script is used up while the
// program waits for a key, or idles, WaitUntil throws pc::ScriptExhausted.

#include <deque>
#include <optional>
#include <ostream>

#include "host/key_script.h"
#include "host/screen_text.h"
#include "host/virtual_clock.h"
#include "pc/peripherals.h"

namespace quillbex::host {

class ScriptedTerminal : public pc::Terminal {
 public:
  // `transcript` (may be null) receives an entry each time a wait begins and at the end.
  ScriptedTerminal(std::vector<ScriptItem> script, VirtualClock& clock,
                   std::ostream* transcript = nullptr,
                   ScreenFormat transcript_format = ScreenFormat::kText);

  void Show(const pc::Frame& frame) override;
  void BeginWait(const pc::Frame& frame, pc::WaitKind kind) override;
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake intake) override;
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override;
  void Beep() override { ++beeps_; }
  void Finish(const pc::Frame& frame) override;

  bool script_used_up() const { return script_.empty(); }
  int beeps() const { return beeps_; }
  // The last frame shown or finished with.
  const std::optional<pc::Frame>& last_frame() const { return last_frame_; }

 private:
  // When the next item falls due: its wait counts from the moment the previous key was typed.
  pc::Clock::Duration DueTime() const;

  std::deque<ScriptItem> script_;
  VirtualClock& clock_;
  std::ostream* transcript_;
  ScreenFormat transcript_format_;
  pc::Clock::Duration last_typed_{0};
  bool release_next_ = false;  // a wait for a key or an idle lets the next untimed key come
  int beeps_ = 0;
  std::optional<pc::Frame> last_frame_;
};

const char* WaitKindName(pc::WaitKind kind);

}  // namespace quillbex::host
