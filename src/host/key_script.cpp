/*
 * Turns a script of plain characters and <named> keys into a list of items, each with its scan
 * bytes, the wait that stood before it and a name for it. ParseKeyScript walks the text once: a
 * plain character goes to pc::KeystrokeForCharacter, a bracketed name to NamedKey, and a wait to
 * WaitSeconds, whose result is held until the next key. The keyboard kind matters only to some
 * named keys. The first mistake throws a KeyScriptError with its line, so a caller gets the full
 * list or none.
 */
#include "host/key_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "protect/ascii_case.h"

namespace quillbex::host {
namespace {

using pc::Keystroke;
namespace scan = pc::scan;

// 31,536,000 seconds; a whole number, so that the error message prints it without decimals.
constexpr int kLongestWaitSeconds = 365 * 24 * 60 * 60;

// Key names and letters are ASCII, whatever the host's locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = protect::AsciiLower(c);
  return out;
}

// Looks the letter up in lower case, so "a" and "A" fill `key` alike. Callers take only the scan
// code from it and set the modifiers themselves.
bool LetterKey(char letter, Keystroke& key) {
  if (!protect::IsAsciiLetter(letter)) return false;
  return pc::KeystrokeForCharacter(static_cast<uint8_t>(protect::AsciiLower(letter)), key);
}

// The keystrokes of named keys, keyed by their lower-case names.
bool NamedKey(const std::string& name, const std::string& original, pc::KeyboardKind keyboard,
              std::vector<uint8_t>& bytes) {
  const bool enhanced = keyboard == pc::KeyboardKind::k101;
  // These keys carry the extended flag only on the 101-key keyboard; on another kind the same scan
  // code goes out without it.
  auto grey = [&](uint8_t code, bool ctrl = false) {
    Keystroke k{code, enhanced, false, ctrl, false};
    bytes = pc::ScanBytes(k);
    return true;
  };
  auto plain = [&](uint8_t code, bool shift = false, bool ctrl = false, bool alt = false,
                   bool extended = false) {
    bytes = pc::ScanBytes(Keystroke{code, extended, shift, ctrl, alt});
    return true;
  };
  static const std::map<std::string, uint8_t> kGrey = {
      {"del", scan::kDelete},    {"ins", scan::kInsert},   {"left", scan::kLeft},
      {"right", scan::kRight},   {"up", scan::kUp},        {"down", scan::kDown},
      {"home", scan::kHome},     {"end", scan::kEnd},      {"pgup", scan::kPageUp},
      {"pgdn", scan::kPageDown}, {"insert", scan::kInsert}};
  if (auto it = kGrey.find(name); it != kGrey.end()) return grey(it->second);
  if (name == "enter") return plain(scan::kEnter);
  if (name == "esc") return plain(scan::kEsc);
  if (name == "tab") return plain(scan::kTab);
  if (name == "bksp") return plain(scan::kBackspace);
  // A bare '<' in a script opens a key name, so this character needs a name of its own.
  if (name == "lt") return plain(0x33, true);
  if (name == "shift") {
    // The press and the release are written out directly, with no other key between them.
    bytes = {scan::kLeftShift, static_cast<uint8_t>(scan::kLeftShift | scan::kBreakBit)};
    return true;
  }
  if (name == "capslock") return plain(scan::kCapsLock);
  if (name == "numlock") return plain(scan::kNumLock);
  if (name == "scrolllock") return plain(scan::kScrollLock);
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // The number must fill the rest of the name: "f1x" and "f13" are refused. F1 to F10 have
    // consecutive scan codes, so "f10" is kF1 + 9, while F11 and F12 have codes of their own.
    if (error == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12) {
      return plain(n <= 10 ? static_cast<uint8_t>(scan::kF1 + n - 1)
                           : (n == 11 ? scan::kF11 : scan::kF12));
    }
    return false;
  }
  if (name == "ctrl-left") return grey(scan::kLeft, true);
  if (name == "ctrl-right") return grey(scan::kRight, true);
  if (name == "ctrl-end") return grey(scan::kEnd, true);
  if (name == "ctrl-enter") return plain(scan::kEnter, false, true);
  // Break is Ctrl with the Scroll Lock code, marked extended on the 101-key keyboard;
  // "ctrl-scrolllock" below is never extended.
  if (name == "ctrl-break") return plain(scan::kScrollLock, false, true, false, enhanced);
  if (name == "ctrl-shift-break") return plain(scan::kScrollLock, true, true, false, enhanced);
  if (name == "ctrl-scrolllock") return plain(scan::kScrollLock, false, true);
  if (name == "ctrl-numlock") return plain(scan::kNumLock, false, true);
  if (name == "ctrl-alt-scrolllock") return plain(scan::kScrollLock, false, true, true);
  if (name == "ctrl-alt-numlock") return plain(scan::kNumLock, false, true, true);
  if (name == "ctrl-shift-c") return plain(scan::kC, true, true);
  // The exact lengths below leave room for one letter after the prefix: "ctrl-" is 5 long, so the
  // letter is at index 5, and "ctrl-ab" is an unknown key.
  Keystroke letter;
  // The letter keeps the case written only for readability: <Ctrl-a> and <Ctrl-A> are one key.
  if (name.size() == 6 && name.starts_with("ctrl-") && LetterKey(original[5], letter)) {
    return plain(letter.scan_code, false, true);
  }
  if (name.size() == 5 && name.starts_with("alt-") && LetterKey(original[4], letter)) {
    return plain(letter.scan_code, false, false, true);
  }
  if (name.size() == 10 && name.starts_with("ctrl-alt-") && LetterKey(original[9], letter)) {
    return plain(letter.scan_code, false, true, true);
  }
  return false;
}

// The seconds of a <wait N>: a finite number from 0 to a year, in decimal notation.
std::optional<double> WaitSeconds(const std::string& number) {
  double seconds = -1;
  const char* const last = number.data() + number.size();
  // The fixed format refuses an exponent, and the end test refuses anything after the number, as
  // in "5s". from_chars also reads "inf" and "nan", hence the isfinite test.
  const auto [end, error] = std::from_chars(number.data(), last, seconds, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(seconds) || seconds < 0 ||
      seconds > kLongestWaitSeconds) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

std::vector<ScriptItem> ParseKeyScript(std::string_view script, pc::KeyboardKind keyboard) {
  std::vector<ScriptItem> items;
  double pending_wait = 0;
  size_t i = 0;
  int line = 1;
  // `line` is captured by reference, so a message names the line reached when the error is made.
  const auto error_at = [&line](const std::string& message) {
    return KeyScriptError("line " + std::to_string(line) + ": " + message);
  };
  while (i < script.size()) {
    const char c = script[i];
    // Line breaks type nothing; Enter has to be written <enter>. Only LF counts, so a CR LF pair
    // is one line.
    if (c == '\n' || c == '\r') {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    ScriptItem item;
    if (c == '<') {
      const size_t close = script.find('>', i + 1);
      if (close == std::string_view::npos) {
        throw error_at("unclosed '<' (write <lt> for a '<' key)");
      }
      const std::string original(script.substr(i + 1, close - i - 1));
      // The lower-case copy is for matching; the name as written goes into messages and the item's
      // name.
      const std::string name = Lower(original);
      i = close + 1;
      if (name.starts_with("wait ")) {
        const std::optional<double> seconds = WaitSeconds(name.substr(5));
        if (!seconds) {
          throw error_at("bad wait <" + original + ">: give the seconds as a number from 0 to " +
                         std::to_string(kLongestWaitSeconds) + " (one year)");
        }
        // Waits in a row add up: "<wait 1><wait 2>a" gives one item for "a" with 3 seconds.
        pending_wait += *seconds;
        line += static_cast<int>(std::count(original.begin(), original.end(), '\n'));
        continue;
      }
      if (!NamedKey(name, original, keyboard, item.bytes)) {
        throw error_at("unknown key <" + original + ">");
      }
      item.name = "<" + original + ">";
    } else {
      Keystroke key;
      if (!pc::KeystrokeForCharacter(static_cast<uint8_t>(c), key)) {
        throw error_at(std::string("no key types the character '") + c + "'");
      }
      item.bytes = pc::ScanBytes(key);
      item.name = std::string(1, c);
      ++i;
    }
    // The wait belongs to this key alone, so it is cleared before the next one.
    item.wait_seconds = pending_wait;
    pending_wait = 0;
    items.push_back(std::move(item));
  }
  if (pending_wait > 0) {
    // A trailing wait lets time pass at the end: a key-less item that only waits.
    items.push_back(ScriptItem{{}, pending_wait, "<wait>"});
  }
  return items;
}

}  // namespace quillbex::host
