/*
 * Scans the DOS command tail once and turns its words' first letters into flags shared with other
 * code. The scan fills a plain struct first, so it needs no machine.
 */
#include "logon/switches.h"

#include "dos/system_values.h"

namespace quillbex::logon {
namespace {

constexpr int kMaxWords = 10;

bool EndsWord(char c) { return c == ' ' || c == '\t' || c == '/' || c == '-'; }

}  // namespace

SwitchLetters ReadSwitchLetters(const console::Text& tail) {
  SwitchLetters letters;
  int words = 0;
  bool in_word = false;
  const console::Text upper = tail.Upper();
  for (const char c : upper.View()) {
    // A separator ends the word and never counts itself: "/M-Q" sets mono and quiet, while "MQ" is
    // one word and sets only mono.
    if (EndsWord(c)) {
      in_word = false;
      continue;
    }
    if (in_word) continue;          // only a word's first character counts
    if (words == kMaxWords) break;  // an eleventh word is never looked at
    ++words;
    in_word = true;
    if (c == 'M') letters.mono = true;
    if (c == 'Q') letters.quiet = true;
    if (c == 'N') letters.no_save = true;
  }
  return letters;
}

void ParseSwitches(pc::Machine& machine, Flag& mono, Flag& quiet, Flag& no_save) {
  const SwitchLetters letters = ReadSwitchLetters(dos::CommandTail(machine));
  if (letters.mono) mono.Set();
  if (letters.quiet) quiet.Set();
  if (letters.no_save) no_save.Set();
}

}  // namespace quillbex::logon
