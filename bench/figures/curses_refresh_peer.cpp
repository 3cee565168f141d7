// The peer of the per-key terminal traffic: a plain curses program that shows a prompt in the
// recorder's colours (bright cyan on brown) and, for each key, changes the one cell and moves
// the cursor with a single refresh, as much as curses needs for the change.
#include <curses.h>

int main() {
  newterm(nullptr, stdout, stdin);
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  init_pair(1, COLORS >= 16 ? 14 : COLOR_CYAN, COLOR_YELLOW);
  const chtype colour = COLOR_PAIR(1) | (COLORS >= 16 ? A_NORMAL : A_BOLD);
  wbkgdset(stdscr, ' ' | colour);
  werase(stdscr);
  mvaddstr(0, 0, "First Name ( 15  char. max.) ");
  refresh();
  int column = getcurx(stdscr);
  for (;;) {
    const int key = getch();
    if (key == 127 || key == KEY_BACKSPACE || key == 8) {
      if (column > 29) --column;
      mvaddch(0, column, ' ' | colour);
    } else if (key == '\r' || key == '\n') {
      break;
    } else {
      mvaddch(0, column++, static_cast<chtype>(key) | colour);
    }
    move(0, column);
    refresh();
  }
  endwin();
  return 0;
}
