/*
 * Translates make codes into BIOS key words, and stored key words into the smaller set an 84-key
 * BIOS gives. KeyWord looks a code up in a table built on first use, or in GreyKey when it came
 * behind E0h, and picks one of four words by the modifiers. A zero word in either place means that
 * the combination types nothing, and Nonzero turns it into an empty result. StandardKeyWord works
 * later, on words already in the type-ahead.
 */
#include "pc/bios/key_codes.h"

#include <array>

namespace quillbex::pc {
namespace {

namespace flag {
// Covers both Shift keys, bit 0 for the right and bit 1 for the left.
constexpr uint8_t kShift = 0x03;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
}  // namespace flag

// Decides which lock key counts: Caps Lock for letters, Num Lock for the keypad, neither for plain
// keys. kNone marks a code without an entry.
enum class Group : uint8_t { kNone, kPlain, kLetter, kKeypad };

// The words of one key without modifiers, with Shift, Ctrl and Alt; 0 = types nothing.
struct Words {
  Group group = Group::kNone;
  uint16_t normal = 0, shift = 0, ctrl = 0, alt = 0;
};

// The table is indexed by make code, so KeyWord has to refuse anything above this before the
// lookup.
constexpr uint8_t kLastCode = 0x58;
using Table = std::array<Words, kLastCode + 1>;

constexpr uint16_t W(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

Table BuildMainTable() {
  Table t{};
  auto plain = [&](uint8_t scan, uint16_t normal, uint16_t shift, uint16_t ctrl, uint16_t alt) {
    t[scan] = Words{Group::kPlain, normal, shift, ctrl, alt};
  };
  // A negative ctrl means that Ctrl types nothing. Zero cannot say so, being a real character
  // here: Ctrl+2 gives 0300h, a nonzero word.
  auto character = [&](uint8_t scan, char normal, char shift, int ctrl, uint16_t alt) {
    plain(scan, W(scan, static_cast<uint8_t>(normal)), W(scan, static_cast<uint8_t>(shift)),
          ctrl < 0 ? uint16_t{0} : W(scan, static_cast<uint8_t>(ctrl)), alt);
  };
  plain(0x01, 0x011B, 0x011B, 0x011B, 0x0100);
  character(0x02, '1', '!', -1, 0x7800);
  character(0x03, '2', '@', 0x00, 0x7900);
  character(0x04, '3', '#', -1, 0x7A00);
  character(0x05, '4', '$', -1, 0x7B00);
  character(0x06, '5', '%', -1, 0x7C00);
  character(0x07, '6', '^', 0x1E, 0x7D00);
  character(0x08, '7', '&', -1, 0x7E00);
  character(0x09, '8', '*', -1, 0x7F00);
  character(0x0A, '9', '(', -1, 0x8000);
  character(0x0B, '0', ')', -1, 0x8100);
  character(0x0C, '-', '_', 0x1F, 0x8200);
  character(0x0D, '=', '+', -1, 0x8300);
  plain(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00);
  plain(0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500);
  character(0x1A, '[', '{', 0x1B, 0x1A00);
  character(0x1B, ']', '}', 0x1D, 0x1B00);
  plain(0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00);
  character(0x27, ';', ':', -1, 0x2700);
  character(0x28, '\'', '"', -1, 0x2800);
  character(0x29, '`', '~', -1, 0x2900);
  character(0x2B, '\\', '|', 0x1C, 0x2B00);
  character(0x33, ',', '<', -1, 0x3300);
  character(0x34, '.', '>', -1, 0x3400);
  character(0x35, '/', '?', -1, 0x3500);
  plain(0x37, 0x372A, 0x372A, 0x9600, 0x3700);
  plain(0x39, 0x3920, 0x3920, 0x3920, 0x3920);
  plain(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00);
  plain(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00);
  character(0x56, '\\', '|', -1, 0);
  // F1 to F10 take their shifted words from runs of ten: F3 (n = 2) gives 3D00h, then 5600h with
  // Shift, 6000h with Ctrl and 6A00h with Alt.
  for (uint8_t n = 0; n < 10; ++n) {
    const uint8_t scan = static_cast<uint8_t>(0x3B + n);
    plain(scan, W(scan, 0), W(static_cast<uint8_t>(0x54 + n), 0),
          W(static_cast<uint8_t>(0x5E + n), 0), W(static_cast<uint8_t>(0x68 + n), 0));
  }
  // F11 and F12 do not keep their make code in the word. All eight words lie above 84h, so
  // StandardKeyWord drops them.
  plain(0x57, 0x8500, 0x8700, 0x8900, 0x8B00);
  plain(0x58, 0x8600, 0x8800, 0x8A00, 0x8C00);

  // Letters in a row have consecutive make codes, so the code counts up along the string. For "c"
  // at 2Eh the words are 2E63h, 2E43h with Shift, 2E03h with Ctrl and 2E00h with Alt.
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    uint8_t scan = kRowStarts[row];
    for (const char* letter = kRows[row]; *letter != '\0'; ++letter, ++scan) {
      const auto lower = static_cast<uint8_t>(*letter);
      t[scan] = Words{Group::kLetter, W(scan, lower), W(scan, static_cast<uint8_t>(lower - 0x20)),
                      W(scan, static_cast<uint8_t>(lower - 'a' + 1)), W(scan, 0)};
    }
  }

  // The keypad: cursor keys without Num Lock, digits with it (Shift inverts); Alt with a digit
  // builds a character code.
  struct Pad {
    uint8_t scan;
    uint16_t cursor, digit, ctrl;
  };
  static constexpr Pad kPad[] = {
      {0x47, 0x4700, 0x4737, 0x7700}, {0x48, 0x4800, 0x4838, 0x8D00},
      {0x49, 0x4900, 0x4939, 0x8400}, {0x4B, 0x4B00, 0x4B34, 0x7300},
      {0x4C, 0x0000, 0x4C35, 0x8F00}, {0x4D, 0x4D00, 0x4D36, 0x7400},
      {0x4F, 0x4F00, 0x4F31, 0x7500}, {0x50, 0x5000, 0x5032, 0x9100},
      {0x51, 0x5100, 0x5133, 0x7600}, {0x52, 0x5200, 0x5230, 0x9200},
      {0x53, 0x5300, 0x532E, 0x9300},
  };
  // Alt stays 0 because the keyboard handler takes Alt with a digit into the Alt number before it
  // asks KeyWord. The centre key 4Ch also has no cursor word.
  for (const Pad& pad : kPad)
    t[pad.scan] = Words{Group::kKeypad, pad.cursor, pad.digit, pad.ctrl, 0};
  return t;
}

const Table& MainTable() {
  static const Table table = BuildMainTable();
  return table;
}

// The grey keys of a 101/102-key keyboard, sent behind E0h.
std::optional<Words> GreyKey(uint8_t code) {
  // Lock keys do not affect these keys. Enter and / carry E0h in the high byte, the cursor block
  // in the low byte, and StandardKeyWord tells the two forms apart by that.
  switch (code) {
    case 0x1C:
      return Words{Group::kPlain, 0xE00D, 0xE00D, 0xE00A, 0xA600};
    case 0x35:
      return Words{Group::kPlain, 0xE02F, 0xE02F, 0x9500, 0xA400};
    case 0x47:
      return Words{Group::kPlain, 0x47E0, 0x47E0, 0x77E0, 0x9700};
    case 0x48:
      return Words{Group::kPlain, 0x48E0, 0x48E0, 0x8DE0, 0x9800};
    case 0x49:
      return Words{Group::kPlain, 0x49E0, 0x49E0, 0x84E0, 0x9900};
    case 0x4B:
      return Words{Group::kPlain, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00};
    case 0x4D:
      return Words{Group::kPlain, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00};
    case 0x4F:
      return Words{Group::kPlain, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00};
    case 0x50:
      return Words{Group::kPlain, 0x50E0, 0x50E0, 0x91E0, 0xA000};
    case 0x51:
      return Words{Group::kPlain, 0x51E0, 0x51E0, 0x76E0, 0xA100};
    case 0x52:
      return Words{Group::kPlain, 0x52E0, 0x52E0, 0x92E0, 0xA200};
    case 0x53:
      return Words{Group::kPlain, 0x53E0, 0x53E0, 0x93E0, 0xA300};
    default:
      return std::nullopt;
  }
}

std::optional<uint16_t> Nonzero(uint16_t word) {
  if (word == 0) return std::nullopt;
  return word;
}

}  // namespace

// Key 52h gives the digit 0, which differs from no digit, so test whether a value is present and
// not whether it is nonzero.
std::optional<uint8_t> KeypadDigit(uint8_t code) {
  switch (code) {
    case 0x47:
      return 7;
    case 0x48:
      return 8;
    case 0x49:
      return 9;
    case 0x4B:
      return 4;
    case 0x4C:
      return 5;
    case 0x4D:
      return 6;
    case 0x4F:
      return 1;
    case 0x50:
      return 2;
    case 0x51:
      return 3;
    case 0x52:
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<uint16_t> KeyWord(uint8_t code, bool extended, uint8_t flags) {
  const bool shift = (flags & flag::kShift) != 0;
  const bool ctrl = (flags & flag::kCtrl) != 0;
  const bool alt = (flags & flag::kAlt) != 0;
  if (extended) {
    const std::optional<Words> grey = GreyKey(code);
    if (!grey) return std::nullopt;
    return Nonzero(alt ? grey->alt : ctrl ? grey->ctrl : shift ? grey->shift : grey->normal);
  }
  if (code > kLastCode) return std::nullopt;
  const Words& key = MainTable()[code];
  if (key.group == Group::kNone) return std::nullopt;
  // Alt wins over Ctrl and Ctrl over Shift, as for the grey keys above.
  if (alt) return Nonzero(key.alt);
  if (ctrl) return Nonzero(key.ctrl);
  bool shifted = shift;
  // Shift and the lock cancel each other: with Caps Lock on, Shift+A gives 1E61h, a small "a";
  // with Num Lock on, Shift with keypad 7 gives 4700h, Home.
  if (key.group == Group::kLetter) shifted = shift != ((flags & flag::kCapsLock) != 0);
  if (key.group == Group::kKeypad) shifted = shift != ((flags & flag::kNumLock) != 0);
  return Nonzero(shifted ? key.shift : key.normal);
}

std::optional<uint16_t> StandardKeyWord(uint16_t key) {
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  uint8_t character = static_cast<uint8_t>(key & 0xFF);
  if (scan == 0xE0) {
    scan = character == '/' ? 0x35 : 0x1C;  // keypad / and Enter
  } else if (character == 0xE0 && scan != 0) {
    // Grey Home, 47E0h, becomes 4700h. A zero scan code is exempt because Alt+224 stores 00E0h,
    // where E0h is the character itself.
    character = 0;
  }
  // Has to follow the rewriting above: E0h is itself above 84h, so an earlier test would lose
  // keypad Enter and /.
  if (scan > 0x84) return std::nullopt;
  return static_cast<uint16_t>((scan << 8) | character);
}

}  // namespace quillbex::pc
