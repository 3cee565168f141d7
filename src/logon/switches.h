#pragma once

// The command-line switches: M (monochrome colours), Q (no title window at start), N (the
// user's screen neither saved nor restored).

#include "console/text.h"
#include "logon/shared_state.h"
#include "pc/machine.h"

namespace quillbex::logon {

struct SwitchLetters {
  bool mono = false;
  bool quiet = false;
  bool no_save = false;
};

// Reads the switches of a command tail as the program does: the tail is upper-cased and split
// into at most 10 words at blank, TAB, "/" and "-"; only each word's first letter counts.
SwitchLetters ReadSwitchLetters(const console::Text& tail);

// Sets each flag whose switch the command tail holds; never clears one.
void ParseSwitches(pc::Machine& machine, Flag& mono, Flag& quiet, Flag& no_save);

}  // namespace quillbex::logon
