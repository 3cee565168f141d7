/*
 * Finds the key that types a character and spells out the bytes a keyboard sends for it.
 * KeystrokeForCharacter searches a US layout table and fills in a Keystroke; ScanBytes unrolls one
 * into make and break codes. The bytes have the form that the BIOS keyboard handler decodes, with
 * E0h prefixes and bit 7 set on release.
 */
#include "pc/bios/keystroke.h"

#include <array>
#include <cstring>

namespace quillbex::pc {
namespace {

// Make codes of the main keyboard block, by position; the characters typed without and with
// Shift (US layout).
struct KeyCharacters {
  uint8_t scan_code;
  char plain;
  char shifted;
};

// The 47 keys hold 94 different characters, each once, so the order of entries does not affect a
// search.
constexpr std::array<KeyCharacters, 47> kCharacterKeys = {{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},
}};

void AddKey(std::vector<uint8_t>& bytes, uint8_t code, bool extended, bool release) {
  // The prefix holds for one code only, so the break needs its own: releasing grey Home sends E0h
  // C7h.
  if (extended) bytes.push_back(scan::kExtendedPrefix);
  bytes.push_back(release ? static_cast<uint8_t>(code | scan::kBreakBit) : code);
}

}  // namespace

std::vector<uint8_t> ScanBytes(const Keystroke& key) {
  // Modifiers enclose the key so that their flags are set when its make code arrives. Shift+A
  // gives 2Ah 1Eh 9Eh AAh.
  std::vector<uint8_t> bytes;
  if (key.shift) AddKey(bytes, scan::kLeftShift, false, false);
  if (key.ctrl) AddKey(bytes, scan::kCtrl, false, false);
  if (key.alt) AddKey(bytes, scan::kAlt, false, false);
  AddKey(bytes, key.scan_code, key.extended, false);
  AddKey(bytes, key.scan_code, key.extended, true);
  if (key.alt) AddKey(bytes, scan::kAlt, false, true);
  if (key.ctrl) AddKey(bytes, scan::kCtrl, false, true);
  if (key.shift) AddKey(bytes, scan::kLeftShift, false, true);
  return bytes;
}

bool KeystrokeForCharacter(uint8_t character, Keystroke& key) {
  // Clears old modifiers; a failed call leaves the keystroke blank.
  key = Keystroke{};
  switch (character) {
    case ' ':
      key.scan_code = scan::kSpace;
      return true;
    case '\r':
      key.scan_code = scan::kEnter;
      return true;
    case '\t':
      key.scan_code = scan::kTab;
      return true;
    case 0x08:
      key.scan_code = scan::kBackspace;
      return true;
    case 0x1B:
      key.scan_code = scan::kEsc;
      return true;
    default:
      break;
  }
  for (const KeyCharacters& k : kCharacterKeys) {
    if (k.plain == static_cast<char>(character)) {
      key.scan_code = k.scan_code;
      return true;
    }
    if (k.shifted == static_cast<char>(character)) {
      key.scan_code = k.scan_code;
      key.shift = true;
      return true;
    }
  }
  // Character 3 becomes "c", found at 2Eh and sent with Ctrl.
  if (character >= 1 && character <= 26) {  // Ctrl with a letter
    const uint8_t letter = static_cast<uint8_t>('a' + character - 1);
    for (const KeyCharacters& k : kCharacterKeys) {
      if (k.plain == static_cast<char>(letter)) {
        key.scan_code = k.scan_code;
        key.ctrl = true;
        return true;
      }
    }
  }
  // Reached by 0, 1Ch to 1Fh and everything from 7Fh up.
  return false;
}

}  // namespace quillbex::pc
