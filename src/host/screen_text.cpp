/*
 * Writes a frame as text or as hexadecimal cells, and heads it with kind, time and cursor for a
 * transcript. Both formats give one line per row, blank rows included.
 */
#include "host/screen_text.h"

#include <cstdio>

#include "host/cp437.h"

namespace quillbex::host {

namespace {

std::string ScreenCells(const pc::Frame& frame) {
  std::string out;
  // The longest group is a blank, four digits and the terminating null, 6 bytes.
  char group[8];
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const pc::Cell& cell = frame.At(row, column);
      std::snprintf(group, sizeof group, "%s%02X%02X", column == 0 ? "" : " ", cell.character,
                    cell.attribute);
      out += group;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

std::string ScreenText(const pc::Frame& frame, ScreenFormat format) {
  if (format == ScreenFormat::kCells) return ScreenCells(frame);
  std::string out;
  for (int row = 0; row < frame.rows; ++row) {
    // Searches backwards for the last visible character. A blank row leaves -1, so the loop below
    // adds nothing and only the line feed is written.
    int last = frame.columns - 1;
    while (last >= 0) {
      const uint8_t c = frame.At(row, last).character;
      if (c != ' ' && c != 0) break;  // 00h shows as a blank too
      --last;
    }
    for (int column = 0; column <= last; ++column) {
      out += Cp437ToUtf8(frame.At(row, column).character);
    }
    out += '\n';
  }
  return out;
}

std::string TranscriptEntry(const pc::Frame& frame, const std::string& kind, ScreenFormat format) {
  char header[96];
  const pc::DosDateTime& t = frame.dos_time;
  // The frame counts the cursor from 0, so row 0, column 4 is written as 1,5.
  std::snprintf(header, sizeof header, "=== %s %04d-%02d-%02d %02d:%02d:%02d cursor %d,%d\n",
                kind.c_str(), t.year, t.month, t.day, t.hour, t.minute, t.second,
                frame.cursor_row + 1, frame.cursor_column + 1);
  return header + ScreenText(frame, format);
}

}  // namespace quillbex::host
