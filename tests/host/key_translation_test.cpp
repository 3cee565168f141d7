/*
 * Checks the three ways terminal input becomes PC keystrokes: single characters, curses key codes
 * with their names, and raw escape sequences. The tables give the scan code and modifiers expected
 * for each, or no key where the PC keyboard has none. The keyboard kind matters throughout,
 * because grey keys and Ctrl+Break are extended on the 101-key keyboard and plain on the 84-key
 * one.
 */
#include "host/key_translation.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillbex::host {
namespace {

using pc::Keystroke;
constexpr auto k101 = pc::KeyboardKind::k101;
constexpr auto k84 = pc::KeyboardKind::k84;

// scan code, extended, shift, ctrl, alt
Keystroke K(uint8_t code, bool extended = false, bool shift = false, bool ctrl = false,
            bool alt = false) {
  // The flags are positional and must follow the field order of Keystroke: K(0x4B, true, false,
  // true) is extended 4Bh with Ctrl and without Shift.
  return Keystroke{code, extended, shift, ctrl, alt};
}

TEST(KeyTranslation, CharactersTypeTheirKeys) {
  const struct {
    char32_t character;
    pc::KeyboardKind keyboard;
    std::optional<Keystroke> key;
  } cases[] = {
      {U'a', k101, K(0x1E)},
      {U'A', k101, K(0x1E, false, true)},
      {U'!', k101, K(0x02, false, true)},
      {U' ', k101, K(0x39)},
      {U'\r', k101, K(0x1C)},                     // Enter
      {U'\t', k101, K(0x0F)},                     // Tab
      {0x7F, k101, K(0x0E)},                      // Backspace as most terminals send it
      {0x08, k101, K(0x0E)},                      // Backspace as BS
      {0x1B, k101, K(0x01)},                      // Esc
      {0x03, k101, K(0x2E, false, false, true)},  // Ctrl+C
      {0x01, k101, K(0x1E, false, false, true)},  // Ctrl+A
      {0x0A, k101, K(0x24, false, false, true)},  // Ctrl+J
      {0x1C, k101, K(0x46, true, false, true)},   // Ctrl+\ = Ctrl+Break, E0h 46h
      {0x1C, k84, K(0x46, false, false, true)},   // on an 84-key keyboard 46h
      {0x00, k101, K(0x03, false, false, true)},  // Ctrl+2
      {0x1D, k101, K(0x1B, false, false, true)},  // Ctrl+]
      {U'\u00E9', k101, std::nullopt},            // no key on the PC keyboard
  };
  // Control codes 1 to 26 are Ctrl with a letter, so 03h is Ctrl+C. Those that have a key of their
  // own give that key: 08h is Backspace and not Ctrl+H, 09h Tab and not Ctrl+I, 0Dh Enter and not
  // Ctrl+M. 0Ah stays Ctrl+J, so only a carriage return is Enter.
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateCharacter(c.character, c.keyboard), c.key)
        << "character " << static_cast<uint32_t>(c.character);
  }
}

TEST(KeyTranslation, EscBeforeAKeyIsAltWithIt) {
  EXPECT_EQ(TranslateAltCharacter(U'x', k101), K(0x2D, false, false, false, true));
  // Alt is added to what the character itself needs, so a capital keeps its Shift.
  EXPECT_EQ(TranslateAltCharacter(U'X', k101), K(0x2D, false, true, false, true));
  EXPECT_EQ(TranslateAltCharacter(U'1', k101), K(0x02, false, false, false, true));
  EXPECT_EQ(TranslateAltCharacter(0x1B, k101), std::nullopt);  // Esc twice stays two Escs
}

TEST(KeyTranslation, KeyCodesBecomeKeysWithTheirModifiers) {
  const struct {
    int code;
    const char* name;
    pc::KeyboardKind keyboard;
    std::optional<Keystroke> key;
  } cases[] = {
      {KEY_LEFT, "KEY_LEFT", k101, K(0x4B, true)},
      {KEY_LEFT, "KEY_LEFT", k84, K(0x4B)},
      {KEY_UP, "KEY_UP", k101, K(0x48, true)},
      {KEY_HOME, "KEY_HOME", k101, K(0x47, true)},
      {KEY_END, "KEY_END", k101, K(0x4F, true)},
      {KEY_IC, "KEY_IC", k101, K(0x52, true)},
      {KEY_DC, "KEY_DC", k101, K(0x53, true)},
      {KEY_PPAGE, "KEY_PPAGE", k101, K(0x49, true)},
      {KEY_NPAGE, "KEY_NPAGE", k101, K(0x51, true)},
      {KEY_FIND, "KEY_FIND", k101, K(0x47, true)},      // the VT220's Find: Home
      {KEY_SELECT, "KEY_SELECT", k101, K(0x4F, true)},  // the VT220's Select: End
      {KEY_BACKSPACE, "KEY_BACKSPACE", k101, K(0x0E)},
      {KEY_ENTER, "KEY_ENTER", k101, K(0x1C)},
      {KEY_BTAB, "KEY_BTAB", k101, K(0x0F, false, true)},
      {KEY_SLEFT, "KEY_SLEFT", k101, K(0x4B, true, true)},
      {KEY_F(1), "KEY_F(1)", k101, K(0x3B)},
      {KEY_F(10), "KEY_F(10)", k101, K(0x44)},
      {KEY_F(11), "KEY_F(11)", k101, K(0x57)},
      {KEY_F(12), "KEY_F(12)", k101, K(0x58)},
      {KEY_F(13), "KEY_F(13)", k101, K(0x3B, false, true)},                // Shift+F1
      {KEY_F(26), "KEY_F(26)", k101, K(0x3C, false, false, true)},         // Ctrl+F2
      {KEY_F(37), "KEY_F(37)", k101, K(0x3B, false, true, true)},          // Ctrl+Shift+F1
      {KEY_F(60), "KEY_F(60)", k101, K(0x58, false, false, false, true)},  // Alt+F12
      {1000, "kLFT5", k101, K(0x4B, true, false, true)},                   // Ctrl+Left
      {1001, "kRIT5", k84, K(0x4D, false, false, true)},                   // Ctrl+Right
      {1002, "kEND5", k101, K(0x4F, true, false, true)},                   // Ctrl+End
      {1003, "kRIT3", k101, K(0x4D, true, false, false, true)},            // Alt+Right
      {1004, "kUP", k101, K(0x48, true, true)},                            // Shift+Up
      {1005, "kDC6", k101, K(0x53, true, true, true)},                     // Ctrl+Shift+Del
      {1006, "kxIN", k101, std::nullopt},                                  // focus in
      {1007, "kLFT9", k101, std::nullopt},
      {KEY_MOUSE, "KEY_MOUSE", k101, std::nullopt},
  };
  // Function keys above 12 carry modifiers in blocks of twelve: 13 on is Shift, 25 on Ctrl, 37 on
  // Ctrl+Shift, 49 on Alt. KEY_F(26) is thus 26 - 24 = F2 with Ctrl, and KEY_F(60) is 60 - 48 =
  // F12 with Alt.
  for (const auto& c : cases) {
    // The codes from 1000 on are arbitrary, since curses assigns those of extended keys at run
    // time; the name decides. Its final digit is 1 plus Shift 1, Alt 2 and Ctrl 4: kDC6 is 1 + 1 +
    // 4, Ctrl+Shift+Del. A name without a digit, as kUP, means Shift, and the 9 of kLFT9 lies
    // beyond these modifiers, so it gives no key.
    EXPECT_EQ(TranslateKeyCode(c.code, c.name, c.keyboard), c.key) << c.name;
  }
}

TEST(KeyTranslation, KnownSequencesAreTheKeysTerminalsSend) {
  const struct {
    const char* bytes;
    pc::KeyboardKind keyboard;
    Keystroke key;
  } cases[] = {
      {"\x1b[1~", k101, K(0x47, true)},                          // Home as tmux and VT220s send it
      {"\x1b[4~", k101, K(0x4F, true)},                          // End
      {"\x1b[7~", k84, K(0x47)},                                 // Home as rxvt sends it
      {"\x1bOH", k101, K(0x47, true)},                           // Home in application mode
      {"\x1b[F", k101, K(0x4F, true)},                           // End in normal mode
      {"\x1b[3~", k101, K(0x53, true)},                          // Delete
      {"\x1b[A", k101, K(0x48, true)},                           // Up
      {"\x1b[1;5D", k101, K(0x4B, true, false, true)},           // Ctrl+Left
      {"\x1b[1;2H", k101, K(0x47, true, true)},                  // Shift+Home
      {"\x1b[3;5~", k101, K(0x53, true, false, true)},           // Ctrl+Delete
      {"\x1bOP", k101, K(0x3B)},                                 // F1
      {"\x1b[11~", k101, K(0x3B)},                               // F1 as a VT220 sends it
      {"\x1b[24~", k101, K(0x58)},                               // F12
      {"\x1b[23;3~", k101, K(0x57, false, false, false, true)},  // Alt+F11
      {"\x1b[1;6S", k101, K(0x3E, false, true, true)},           // Ctrl+Shift+F4
      {"\x1b[Z", k101, K(0x0F, false, true)},                    // Shift+Tab
  };
  for (const pc::KeyboardKind keyboard : {k101, k84}) {
    const std::vector<KnownKeySequence> known = KnownKeySequences(keyboard);
    for (size_t i = 0; i < known.size(); ++i) {
      for (size_t j = i + 1; j < known.size(); ++j) {
        // The same bytes listed twice could stand for two different keys, so each pair is
        // compared. Messages leave out the leading Esc, which would make a terminal act on the
        // rest.
        EXPECT_NE(known[i].bytes, known[j].bytes) << "twice: " << known[i].bytes.substr(1);
      }
    }
    // The number after the semicolon is again 1 plus the modifier bits: in "[1;6S" 6 is 1 + 1 + 4,
    // Ctrl+Shift. The letters P to S are F1 to F4, so S is 3Bh + 3 = 3Eh.
    for (const auto& c : cases) {
      // A row holds for one keyboard only, because the extended flag of the same sequence differs
      // between the two.
      if (c.keyboard != keyboard) continue;
      const auto found = std::find_if(known.begin(), known.end(), [&](const KnownKeySequence& k) {
        return k.bytes == c.bytes;
      });
      // The iterator is dereferenced next, so a sequence not in the list has to end the test.
      ASSERT_NE(found, known.end()) << std::string(c.bytes).substr(1);
      EXPECT_EQ(found->key, c.key) << std::string(c.bytes).substr(1);
    }
  }
}

}  // namespace
}  // namespace quillbex::host
