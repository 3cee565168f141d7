#pragma once

// The program-wide state that every step of the logon reads. Each field is written by one step
// only: the start-up writes the colours, the adapter values, the switches, the screen height
// and the off argument; ResolveDataDir writes DataDir and DataDirFromPrompt;
// ReadProgramSettings the name limits and the earliest date; the clock-card step CardSetting;
// AskNames BypassFlag.

#include <cstdint>

#include "console/keyboard_control.h"
#include "console/text.h"

namespace quillbex::logon {

using console::Text;

// A yes/no value as the system keeps it: -1 for yes, 0 for no. Only -1 counts as set, so a
// flag can be set but never cleared or given any other value.
class Flag {
 public:
  static constexpr int16_t kSet = -1;
  static constexpr int16_t kClear = 0;

  void Set() { value_ = kSet; }
  bool IsSet() const { return value_ == kSet; }
  int16_t value() const { return value_; }

 private:
  int16_t value_ = kClear;
};

// A colour pair, foreground on background, in the sixteen PC text-mode colour numbers.
struct ColourPair {
  int16_t foreground = 0;
  int16_t background = 0;
  bool operator==(const ColourPair&) const = default;
};

namespace colours {
inline constexpr ColourPair kCyanOnBrown{11, 6};
inline constexpr ColourPair kRedOnBlack{4, 0};
inline constexpr ColourPair kGreyOnBlack{7, 0};
inline constexpr ColourPair kBlackOnGrey{0, 7};
}  // namespace colours

// The mode argument of the keyboard operations: on or lets through, off or holds off.
inline constexpr int16_t kOnArgument = console::kModeOn;
inline constexpr int16_t kOffArgument = console::kModeOff;

// BypassFlag once the pass-names were entered.
inline constexpr int16_t kPassNamesEntered = 20;

// The fields carry the names of the program's own variables on purpose, hence PascalCase
// rather than the members' style used elsewhere: each step uses the names the logon's
// variables have.
struct SharedState {
  ColourPair NormalColours;
  ColourPair WindowColours;
  ColourPair NoticeColours;
  int16_t AdapterClass = 0;
  int16_t FastScreenCopy = 0;  // 1: the screen may be copied without waiting for the retrace
  Flag MonoSwitch;
  Flag QuietSwitch;
  Flag NoSaveSwitch;
  int16_t ScreenRows = 0;   // 25, 43 or 50
  int16_t OffArgument = 0;  // 2 once the start-up stored it
  Text DataDir;             // empty, or ending in a backslash
  // Set when DataDir is a directory typed at the data-directory prompt, not one configured by
  // LOGDIR, \LOGDIR.DAT or the default: its files are the typist's, not the administrator's.
  Flag DataDirFromPrompt;
  int16_t MaxFirstLen = 0;
  int16_t MaxLastLen = 0;
  int16_t MinMonth = 0;  // 0: no earliest date was set
  int16_t MinDay = 0;
  int16_t MinYear = 0;
  Text CardSetting;
  int16_t BypassFlag = 0;  // 0, or kPassNamesEntered
};

}  // namespace quillbex::logon
