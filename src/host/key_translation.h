#pragma once

// Keys of a real terminal as the PC keyboard would send them. The terminal reports a key as a
// character or as a curses key code (with its name, which names the extended keys such as
// kLFT5, Ctrl+Left); each becomes one keystroke with its modifiers. Keys the PC keyboard has no
// key for (characters outside ASCII, mouse events) give none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/keystroke.h"
#include "pc/machine.h"

namespace quillbex::host {

// A character the terminal sent: ASCII as on a US keyboard, Enter (CR), Tab, Backspace (BS or
// DEL), Esc, Ctrl with a letter (codes 1-26 other than Tab, Enter and Backspace), Ctrl+Break
// for code 1Ch (Ctrl+\), Ctrl+2, Ctrl+], Ctrl+6 and Ctrl+- for codes 00h, 1Dh, 1Eh, 1Fh.
std::optional<pc::Keystroke> TranslateCharacter(char32_t character, pc::KeyboardKind keyboard);

// Esc came right before `character` (as a terminal sends Alt with a key): Alt with that key.
// None for a second Esc, which stays a key of its own.
std::optional<pc::Keystroke> TranslateAltCharacter(char32_t character, pc::KeyboardKind keyboard);

// A curses key code with its key name (keyname() of the code): the cursor and editing keys, F1
// to F12 (F13-F60 as Shift, Ctrl, Ctrl+Shift and Alt with F1-F12, the way xterm-like
// terminals number them), Shift with the cursor keys, and the extended names with a modifier
// digit (kLFT5 = Ctrl+Left, kEND5 = Ctrl+End, 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6
// Ctrl+Shift, 7 Ctrl+Alt). The grey keys carry E0h on a 101-key keyboard.
std::optional<pc::Keystroke> TranslateKeyCode(int code, std::string_view name,
                                              pc::KeyboardKind keyboard);

// A key's bytes as terminals commonly send them, whatever TERM says: the VT220 and xterm forms
// of the cursor and editing keys and of F1 to F12, with and without xterm's modifier parameter
// (ESC [ 1 ; 5 D is Ctrl+Left). A terminal description may lack some of them (vt100 has no
// Home, End, Insert or Delete) or name other bytes than the terminal sends (TERM=xterm inside
// tmux, which sends ESC [ 1 ~ for Home); the real terminal takes these as well where its
// description gives the bytes no other meaning.
struct KnownKeySequence {
  std::string bytes;
  pc::Keystroke key;
};
std::vector<KnownKeySequence> KnownKeySequences(pc::KeyboardKind keyboard);

}  // namespace quillbex::host
