#include "host/key_translation.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "host/curses_library.h"

namespace quillbex::host {
namespace {

using pc::Keystroke;
namespace scan = pc::scan;

// For keys whose bytes differ between the keyboards: the scan code is the same on both, and the
// extended flag is set for k101 alone.
Keystroke Grey(uint8_t code, pc::KeyboardKind keyboard) {
  Keystroke key;
  key.scan_code = code;
  key.extended = keyboard == pc::KeyboardKind::k101;
  return key;
}

Keystroke Plain(uint8_t code) {
  Keystroke key;
  key.scan_code = code;
  return key;
}

uint8_t FunctionKeyCode(int n) {  // n from 1 to 12
  // F1 to F10 have consecutive codes, so F5 is kF1 + 4; F11 and F12 need their own constants.
  if (n <= 10) return static_cast<uint8_t>(scan::kF1 + n - 1);
  return n == 11 ? scan::kF11 : scan::kF12;
}

// Modifier digits of extended key names and xterm's modifier parameter: the digit less one
// holds Shift (1), Alt (2) and Ctrl (4).
void ApplyModifierDigit(Keystroke& key, int digit) {
  // Digit 6 gives bits 5, which is Shift and Ctrl. All three flags are assigned, so whatever the
  // key held before is replaced.
  const int bits = digit - 1;
  key.shift = (bits & 1) != 0;
  key.alt = (bits & 2) != 0;
  key.ctrl = (bits & 4) != 0;
}

struct NamedGreyKey {
  std::string_view name;  // the extended key name without its modifier digit
  uint8_t code;
};

// No name here begins with another one, so the first prefix match in TranslateExtendedName is the
// right one in any order. Keep that true when adding names.
constexpr std::array<NamedGreyKey, 10> kExtendedNames = {{
    {"kLFT", scan::kLeft},
    {"kRIT", scan::kRight},
    {"kUP", scan::kUp},
    {"kDN", scan::kDown},
    {"kHOM", scan::kHome},
    {"kEND", scan::kEnd},
    {"kIC", scan::kInsert},
    {"kDC", scan::kDelete},
    {"kPRV", scan::kPageUp},
    {"kNXT", scan::kPageDown},
}};

std::optional<Keystroke> TranslateExtendedName(std::string_view name, pc::KeyboardKind keyboard) {
  for (const NamedGreyKey& named : kExtendedNames) {
    if (!name.starts_with(named.name)) continue;
    const std::string_view digits = name.substr(named.name.size());
    Keystroke key = Grey(named.code, keyboard);
    if (digits.empty()) {  // kUP, kDN and the like are the shifted keys
      key.shift = true;
      return key;
    }
    int digit = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), digit);
    // The whole rest must be a number from 2 to 8: 1 would mean no modifier, 9 would need a fourth
    // bit, and a trailing letter leaves end short of the last character. A bad suffix ends the
    // search at once, as no other name could match.
    if (error != std::errc() || end != digits.data() + digits.size() || digit < 2 || digit > 8) {
      return std::nullopt;
    }
    ApplyModifierDigit(key, digit);
    return key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Keystroke> TranslateCharacter(char32_t character, pc::KeyboardKind keyboard) {
  switch (character) {
    case 0x00: {  // Ctrl+@ / Ctrl+Space: the PC types 00h with Ctrl+2
      Keystroke key = Plain(0x03);
      key.ctrl = true;
      return key;
    }
    case 0x1C: {  // Ctrl+\ stands for Ctrl+Break
      Keystroke key = keyboard == pc::KeyboardKind::k101 ? Grey(scan::kScrollLock, keyboard)
                                                         : Plain(scan::kScrollLock);
      key.ctrl = true;
      return key;
    }
    case 0x1D: {  // Ctrl+]
      // 1Bh is a scan code here, not the Esc character that has the same number in
      // TranslateAltCharacter.
      Keystroke key = Plain(0x1B);
      key.ctrl = true;
      return key;
    }
    case 0x1E: {  // Ctrl+^ is Ctrl+6
      Keystroke key = Plain(0x07);
      key.ctrl = true;
      return key;
    }
    case 0x1F: {  // Ctrl+_ is Ctrl+-
      Keystroke key = Plain(0x0C);
      key.ctrl = true;
      return key;
    }
    case 0x7F:  // what most terminals send for Backspace
      return Plain(scan::kBackspace);
    default:
      break;
  }
  // Tested before the narrowing cast: U+0141 cut to eight bits would be 41h and type an A.
  if (character > 0x7F) return std::nullopt;
  Keystroke key;
  if (!pc::KeystrokeForCharacter(static_cast<uint8_t>(character), key)) return std::nullopt;
  return key;
}

std::optional<Keystroke> TranslateAltCharacter(char32_t character, pc::KeyboardKind keyboard) {
  if (character == 0x1B) return std::nullopt;
  std::optional<Keystroke> key = TranslateCharacter(character, keyboard);
  // Alt is added to the flags already set, so Esc followed by code 00h becomes Ctrl+Alt+2.
  if (key) key->alt = true;
  return key;
}

std::optional<Keystroke> TranslateKeyCode(int code, std::string_view name,
                                          pc::KeyboardKind keyboard) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    const int n = code - KEY_F0;  // 1 to 60: twelve keys in each of five modifier groups
    // For F27, 26 % 12 + 1 is 3 and 26 / 12 is 2, so it is Ctrl+F3; F60 gives 12 and 4, Alt+F12.
    // F1 to F12 fall in group 0 and get no modifier.
    Keystroke key = Plain(FunctionKeyCode((n - 1) % 12 + 1));
    switch ((n - 1) / 12) {
      case 1:
        key.shift = true;
        break;
      case 2:
        key.ctrl = true;
        break;
      case 3:
        key.ctrl = key.shift = true;
        break;
      case 4:
        key.alt = true;
        break;
      default:
        break;
    }
    return key;
  }
  auto shifted = [&](uint8_t scan_code) {
    Keystroke key = Grey(scan_code, keyboard);
    key.shift = true;
    return key;
  };
  switch (code) {
    case KEY_UP:
      return Grey(scan::kUp, keyboard);
    case KEY_DOWN:
      return Grey(scan::kDown, keyboard);
    case KEY_LEFT:
      return Grey(scan::kLeft, keyboard);
    case KEY_RIGHT:
      return Grey(scan::kRight, keyboard);
    case KEY_HOME:
    case KEY_FIND:  // the VT220's Find, where a PC keyboard has Home (ESC [ 1 ~)
      return Grey(scan::kHome, keyboard);
    case KEY_END:
    case KEY_SELECT:  // the VT220's Select, where a PC keyboard has End (ESC [ 4 ~)
      return Grey(scan::kEnd, keyboard);
    case KEY_IC:
      return Grey(scan::kInsert, keyboard);
    case KEY_DC:
      return Grey(scan::kDelete, keyboard);
    case KEY_PPAGE:
      return Grey(scan::kPageUp, keyboard);
    case KEY_NPAGE:
      return Grey(scan::kPageDown, keyboard);
    case KEY_SR:
      // curses has no code named for Shift+Up or Shift+Down; terminal descriptions report them as
      // the scroll keys KEY_SR and KEY_SF.
      return shifted(scan::kUp);
    case KEY_SF:
      return shifted(scan::kDown);
    case KEY_SLEFT:
      return shifted(scan::kLeft);
    case KEY_SRIGHT:
      return shifted(scan::kRight);
    case KEY_SHOME:
      return shifted(scan::kHome);
    case KEY_SEND:
      return shifted(scan::kEnd);
    case KEY_SIC:
      return shifted(scan::kInsert);
    case KEY_SDC:
      return shifted(scan::kDelete);
    case KEY_SPREVIOUS:
      return shifted(scan::kPageUp);
    case KEY_SNEXT:
      return shifted(scan::kPageDown);
    // The numeric keypad as some terminals report it in application mode.
    case KEY_A1:
      // Plain rather than Grey: the keypad keys share scan codes with the cursor keys but do not
      // get their extended mark, whatever the keyboard.
      return Plain(scan::kHome);
    case KEY_A3:
      return Plain(scan::kPageUp);
    case KEY_B2:
      return Plain(0x4C);
    case KEY_C1:
      return Plain(scan::kEnd);
    case KEY_C3:
      return Plain(scan::kPageDown);
    case KEY_BACKSPACE:
      return Plain(scan::kBackspace);
    case KEY_ENTER:
      return Plain(scan::kEnter);
    case KEY_BTAB: {
      Keystroke key = Plain(scan::kTab);
      key.shift = true;
      return key;
    }
    default:
      break;
  }
  // ncurses hands out the codes of extended keys at run time, so they cannot be case labels and
  // the name has to identify them. A code with a case of its own does not get here.
  return TranslateExtendedName(name, keyboard);
}

std::vector<KnownKeySequence> KnownKeySequences(pc::KeyboardKind keyboard) {
  // Each key by its final byte (ESC [ 1 ; m X) or its number (ESC [ n ; m ~); those with a
  // final byte also come as ESC [ X and ESC O X.
  struct ByFinal {
    char final;
    uint8_t code;
    // Selects Grey or Plain in key_of; the function keys have false and so do not vary with the
    // keyboard.
    bool grey;
  };
  static constexpr std::array<ByFinal, 10> kByFinal = {{
      {'A', scan::kUp, true},
      {'B', scan::kDown, true},
      {'C', scan::kRight, true},
      {'D', scan::kLeft, true},
      {'H', scan::kHome, true},
      {'F', scan::kEnd, true},
      {'P', scan::kF1, false},
      {'Q', static_cast<uint8_t>(scan::kF1 + 1), false},
      {'R', static_cast<uint8_t>(scan::kF1 + 2), false},
      {'S', static_cast<uint8_t>(scan::kF1 + 3), false},
  }};
  struct ByNumber {
    int number;
    uint8_t code;
    bool grey;
  };
  // Home and End are 1 and 4 from a VT220 (and tmux), 7 and 8 from rxvt.
  static constexpr std::array<ByNumber, 20> kByNumber = {{
      {1, scan::kHome, true},
      {7, scan::kHome, true},
      {4, scan::kEnd, true},
      {8, scan::kEnd, true},
      {2, scan::kInsert, true},
      {3, scan::kDelete, true},
      {5, scan::kPageUp, true},
      {6, scan::kPageDown, true},
      {11, scan::kF1, false},
      {12, static_cast<uint8_t>(scan::kF1 + 1), false},
      {13, static_cast<uint8_t>(scan::kF1 + 2), false},
      {14, static_cast<uint8_t>(scan::kF1 + 3), false},
      {15, static_cast<uint8_t>(scan::kF1 + 4), false},
      {17, static_cast<uint8_t>(scan::kF1 + 5), false},
      {18, static_cast<uint8_t>(scan::kF1 + 6), false},
      {19, static_cast<uint8_t>(scan::kF1 + 7), false},
      {20, static_cast<uint8_t>(scan::kF1 + 8), false},
      {21, static_cast<uint8_t>(scan::kF1 + 9), false},
      {23, scan::kF11, false},
      {24, scan::kF12, false},
  }};
  auto key_of = [&](uint8_t code, bool grey, int modifier) {
    Keystroke key = grey ? Grey(code, keyboard) : Plain(code);
    if (modifier > 1) ApplyModifierDigit(key, modifier);
    return key;
  };
  // Ten final bytes give 2 + 7 entries each, twenty numbers 1 + 7, and Shift+Tab one: 251 in all,
  // with no byte sequence listed twice.
  std::vector<KnownKeySequence> known;
  for (const ByFinal& k : kByFinal) {
    known.push_back({std::string("\x1b[") + k.final, key_of(k.code, k.grey, 1)});
    known.push_back({std::string("\x1bO") + k.final, key_of(k.code, k.grey, 1)});
    // 2 to 8 covers the seven combinations of Shift, Alt and Ctrl, from Shift alone to all three
    // at once.
    for (int modifier = 2; modifier <= 8; ++modifier) {
      known.push_back(
          {"\x1b[1;" + std::to_string(modifier) + k.final, key_of(k.code, k.grey, modifier)});
    }
  }
  for (const ByNumber& k : kByNumber) {
    const std::string number = "\x1b[" + std::to_string(k.number);
    known.push_back({number + "~", key_of(k.code, k.grey, 1)});
    for (int modifier = 2; modifier <= 8; ++modifier) {
      known.push_back(
          {number + ";" + std::to_string(modifier) + "~", key_of(k.code, k.grey, modifier)});
    }
  }
  // Built as for KEY_BTAB in TranslateKeyCode, so both reports of Shift+Tab agree.
  Keystroke back_tab = Plain(scan::kTab);
  back_tab.shift = true;
  known.push_back({"\x1b[Z", back_tab});
  return known;
}

}  // namespace quillbex::host
