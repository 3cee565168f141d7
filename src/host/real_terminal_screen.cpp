// The real terminal's screen: frames of video memory drawn into curses, cell by cell where
// they changed, and sent to the terminal in one update when the program waits.

#define NCURSES_NOMACROS

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>

#include "host/cp437.h"
#include "host/curses_library.h"
#include "host/real_terminal.h"

namespace quillbex::host {
namespace {

// Output that goes on without a wait (an animation, a long scan) is sent at this pace at
// least; output between two waits that takes less time goes out in one update.
constexpr pc::Clock::Duration kLongestUnsentChange = std::chrono::milliseconds(40);

// With utf8 false, each byte becomes the character of the same value. Otherwise mbsrtowcs decodes
// by the C locale in two passes, one to count and one to fill; text the locale cannot decode is
// converted char by char instead.
std::wstring Widen(const std::string& ascii_or_utf8, bool utf8) {
  std::wstring out;
  if (!utf8) {
    for (char c : ascii_or_utf8) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
  }
  std::mbstate_t state{};
  const char* source = ascii_or_utf8.c_str();
  const size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (length == static_cast<size_t>(-1))
    return std::wstring(ascii_or_utf8.begin(), ascii_or_utf8.end());
  out.resize(length);
  source = ascii_or_utf8.c_str();
  state = {};
  // The counted length leaves out the terminating null, so this call stops after the last
  // character and the string's own terminator stays as it is.
  std::mbsrtowcs(out.data(), &source, length, &state);
  return out;
}

}  // namespace

// Draw only stages changes. They are sent from here once the oldest is 40 ms old: with a change
// staged at 100 ms, a call at 120 ms leaves it waiting and one at 140 ms sends it.
void RealTerminal::Show(const pc::Frame& frame) {
  last_frame_ = frame;
  Draw(frame);
  if (unsent_ && clock_.Uptime() - unsent_since_ >= kLongestUnsentChange) Flush();
}

void RealTerminal::Flush() {
  if (screen_ == nullptr || !unsent_) return;
  doupdate();
  unsent_ = false;
}

// Pairs are defined on first use and remembered in pairs_, because curses has a limited number of
// them. Pair 0, the terminal's default colours, stands in for a negative colour or a terminal with
// fewer than 8 colours.
short RealTerminal::PairFor(int foreground, int background) {
  if (foreground < 0 || background < 0 || colours_ < 8) return 0;
  const auto key = std::make_pair(foreground, background);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  // Pair numbers are shorts here, so the cap of 32767 holds even where COLOR_PAIRS is larger.
  if (next_pair_ < std::min(COLOR_PAIRS, 32767)) {
    const short pair = next_pair_++;
    init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    pairs_[key] = pair;
    return pair;
  }
  // Out of pairs: keep at least the background.
  for (const auto& [colours, pair] : pairs_) {
    if (colours.second == background) return pair;
  }
  return 0;
}

void RealTerminal::PutCell(int row, int column, const pc::Cell& cell, bool blink) {
  const CellLook look = LookOf(cell.attribute, blink, display_, colours_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  if (look.underline) attributes |= A_UNDERLINE;
  if (look.reverse) attributes |= A_REVERSE;
  const short pair = PairFor(look.foreground, look.background);
  // An invisible cell is still drawn, as a blank, so that its background shows.
  const uint8_t character = look.invisible ? ' ' : cell.character;
  if (utf8_) {
    // setcchar takes a null-terminated wide string, not a single character.
    const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(character)), L'\0'};
    cchar_t wide{};
    setcchar(&wide, glyph, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &wide);
  } else {
    const NarrowGlyph glyph = Cp437ToNarrow(character);
    // Line-drawing glyphs go through the terminal's alternate character set. The cast through
    // unsigned char keeps a byte above 127 from sign-extending into the attribute bits.
    chtype narrow = glyph.line_drawing
                        ? NCURSES_ACS(glyph.character)
                        : static_cast<chtype>(static_cast<unsigned char>(glyph.character));
    mvwaddch(stdscr, row, column, narrow | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void RealTerminal::SetCursorVisibility(int visibility) {
  if (visibility == cursor_visibility_) return;
  cursor_visibility_ = visibility;
  // curs_set returns ERR for a visibility the terminal lacks, so a large cursor falls back to the
  // normal one. The request was remembered before the call, so it is not repeated for each frame.
  if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
}

// Puts the cells that differ from drawn_, the record of what stdscr holds, and stages the result
// with wnoutrefresh; the terminal sees nothing until Flush.
void RealTerminal::Draw(const pc::Frame& frame) {
  if (screen_ == nullptr) return;
  // The loop below indexes by rows and columns, so a frame with fewer cells than that would be
  // read past its end.
  if (frame.rows <= 0 || frame.columns <= 0 ||
      frame.cells.size() < static_cast<size_t>(frame.rows) * static_cast<size_t>(frame.columns)) {
    return;
  }
  const int lines = LINES;
  const int columns = COLS;
  const bool too_small = lines < frame.rows || columns < frame.columns;
  // A change of frame.blink can alter how a cell looks while the cell itself compares equal, so it
  // needs a full redraw just as a new size does.
  if (redraw_all_ || frame.rows != drawn_rows_ || frame.columns != drawn_columns_ ||
      frame.blink != drawn_blink_ || too_small != drawn_too_small_) {
    // drawn_ is refilled with default cells below; the flag makes the loop put even the cells that
    // equal them.
    redraw_all_ = true;
    werase(stdscr);
    drawn_.assign(frame.cells.size(), pc::Cell{});
    drawn_rows_ = frame.rows;
    drawn_columns_ = frame.columns;
    drawn_blink_ = frame.blink;
    drawn_too_small_ = too_small;
  }
  // A terminal too small for the screen gets the screen as far as it fits and, on its last
  // line, a message.
  const int rows_shown = std::max(0, std::min(frame.rows, too_small ? lines - 1 : lines));
  // For an 80x25 frame on a 70x20 terminal this gives 70 columns and 19 rows, leaving row 19,
  // counted from 0, to the message.
  const int columns_shown = std::min(frame.columns, columns);
  bool changed = redraw_all_;
  for (int row = 0; row < rows_shown; ++row) {
    for (int column = 0; column < columns_shown; ++column) {
      const size_t index = static_cast<size_t>(row) * static_cast<size_t>(frame.columns) +
                           static_cast<size_t>(column);
      const pc::Cell& cell = frame.cells[index];
      if (!redraw_all_ && drawn_[index] == cell) continue;
      PutCell(row, column, cell, frame.blink);
      drawn_[index] = cell;
      changed = true;
    }
  }
  // No cell is drawn on the last line in this case, so the message stays until the next full
  // redraw.
  if (too_small && lines > 0 && redraw_all_) {
    const std::string message = "Terminal is " + std::to_string(columns) + "x" +
                                std::to_string(lines) + "; quillbex needs " +
                                std::to_string(frame.columns) + "x" + std::to_string(frame.rows) +
                                (utf8_ ? " \u2014 " : " - ") + "enlarge it";
    const std::wstring wide = Widen(message, utf8_);
    wattrset(stdscr, A_REVERSE);
    mvwaddnwstr(stdscr, lines - 1, 0, wide.c_str(),
                std::min<int>(columns, static_cast<int>(wide.size())));
    wattrset(stdscr, A_NORMAL);
  }
  redraw_all_ = false;

  const bool cursor_shown = frame.cursor_visible && frame.cursor_row >= 0 &&
                            frame.cursor_row < rows_shown && frame.cursor_column >= 0 &&
                            frame.cursor_column < columns_shown;
  if (cursor_shown) {
    SetCursorVisibility(frame.cursor_large ? 2 : 1);
    // A cursor move alone must count as a change, or the return below would skip staging it.
    if (frame.cursor_row != cursor_row_ || frame.cursor_column != cursor_column_) changed = true;
    cursor_row_ = frame.cursor_row;
    cursor_column_ = frame.cursor_column;
    // This has to follow the drawing, since putting cells moves the window's cursor.
    wmove(stdscr, cursor_row_, cursor_column_);
  } else {
    SetCursorVisibility(0);
  }
  if (!changed) return;
  wnoutrefresh(stdscr);
  // Keeps the time of the oldest unsent change, so that steady output cannot put off the sending
  // in Show.
  if (!unsent_) unsent_since_ = clock_.Uptime();
  unsent_ = true;
}

}  // namespace quillbex::host
