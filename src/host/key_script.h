#pragma once

// The key scripts of headless runs. Characters stand for themselves; named keys are written in
// angle brackets: <Enter> <Esc> <Tab> <Bksp> <Del> <Ins> <Left> <Right> <Up> <Down> <Home>
// <End> <PgUp> <PgDn> <F1>..<F12> <Ctrl-A>..<Ctrl-Z> <Ctrl-Left> <Ctrl-Right> <Ctrl-End>
// <Ctrl-Enter> <Ctrl-Break> <Ctrl-Shift-Break> <Ctrl-Shift-C> <Ctrl-NumLock> <Ctrl-ScrollLock>
// <Ctrl-Alt-ScrollLock> <Ctrl-Alt-NumLock> <Ctrl-Alt-X> <Alt-X> <Shift> <CapsLock> <NumLock>
// <ScrollLock> <Insert> <lt> (for "<") and <wait N> (N seconds, a number from 0 to one year,
// pass before the next key). Line ends in the script are ignored.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/keystroke.h"
#include "pc/machine.h"

namespace quillbex::host {

struct ScriptItem {
  std::vector<uint8_t> bytes;  // the scan code bytes of one key
  double wait_seconds = 0;     // time that passes before the key (from <wait N>)
  std::string name;            // as written, for messages
};

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a script; `keyboard` decides what Ctrl+Break sends (E0h 46h behind Ctrl on a
// 101/102-key keyboard, 46h on an 83/84-key one) and whether the grey keys carry E0h.
// Throws KeyScriptError naming the line ("line 3: ...") and the offending token.
std::vector<ScriptItem> ParseKeyScript(std::string_view script, pc::KeyboardKind keyboard);

}  // namespace quillbex::host
