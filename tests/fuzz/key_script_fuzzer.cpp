// The key-script parser, for both keyboards. Properties: a script either parses or is refused
// with a KeyScriptError; every wait is a finite number of seconds, not negative; every key is
// a whole keystroke (each key made is broken again, modifiers around it, an E0h prefix always
// before a key code), and only a trailing wait has no key; and a parsed script written out
// again (each key as its name, each wait as <wait N>) parses to the same items.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "host/key_script.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

// A key's scan code bytes: makes and breaks with bit 7, each perhaps behind E0h.
void CheckKeystroke(const std::vector<uint8_t>& bytes) {
  std::set<int> held;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int code = bytes[i];
    FUZZ_CHECK(code != 0xE1, "a pause sequence in a scripted key");
    if (code == 0xE0) {
      FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] != 0xE0, "an E0h prefix without its key");
      code = 0x100 | bytes[++i];
    }
    const int key = code & ~0x80;
    if ((code & 0x80) == 0) {
      FUZZ_CHECK(held.insert(key).second, "a key made twice");
    } else {
      FUZZ_CHECK(held.erase(key) == 1, "a key broken that was not made");
    }
  }
  FUZZ_CHECK(held.empty(), "a key left held at the end of a keystroke");
}

// A wait as a script writes it: decimal notation, at most a year a wait, so a longer pause is
// written as whole years and a rest that add up to exactly the same number of seconds (years
// and rest are exact: fewer than 2^53 seconds of years, and a rest below one year).
std::string WrittenWait(double seconds) {
  constexpr double kYear = 365.0 * 24 * 3600;
  constexpr double kMostYears = 1000;
  std::string waits;
  const double years = std::floor(seconds / kYear);
  if (years >= 1 && years <= kMostYears) {
    for (double y = 0; y < years; ++y) waits += "<wait 31536000>";
    seconds -= years * kYear;
  }
  char number[400];
  const auto written =
      std::to_chars(number, number + sizeof number, seconds, std::chars_format::fixed);
  return waits + "<wait " + std::string(number, written.ptr) + ">";
}

std::string WrittenOut(const std::vector<host::ScriptItem>& items) {
  std::string script;
  for (const host::ScriptItem& item : items) {
    if (item.wait_seconds > 0) script += WrittenWait(item.wait_seconds);
    if (!item.bytes.empty()) script += item.name;
  }
  return script;
}

bool SameItems(const std::vector<host::ScriptItem>& a, const std::vector<host::ScriptItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].bytes != b[i].bytes || a[i].wait_seconds != b[i].wait_seconds) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  for (const pc::KeyboardKind keyboard : {pc::KeyboardKind::k101, pc::KeyboardKind::k84}) {
    std::vector<host::ScriptItem> items;
    try {
      items = host::ParseKeyScript(script, keyboard);
    } catch (const host::KeyScriptError& error) {
      FUZZ_CHECK(*error.what() != '\0', "a refusal without a message");
      continue;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const host::ScriptItem& item = items[i];
      FUZZ_CHECK(std::isfinite(item.wait_seconds) && item.wait_seconds >= 0,
                 "a wait of " + std::to_string(item.wait_seconds) + " seconds");
      FUZZ_CHECK(!item.bytes.empty() || (i + 1 == items.size() && item.wait_seconds > 0),
                 "an item without a key that is not the trailing wait");
      CheckKeystroke(item.bytes);
    }
    const std::string again = WrittenOut(items);
    std::vector<host::ScriptItem> reparsed;
    try {
      reparsed = host::ParseKeyScript(again, keyboard);
    } catch (const host::KeyScriptError& error) {
      FUZZ_CHECK(false, "a written-out script is refused: " + std::string(error.what()));
    }
    FUZZ_CHECK(SameItems(items, reparsed), "a written-out script parses to other items");
  }
  return 0;
}
