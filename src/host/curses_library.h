#pragma once

// The terminal library (ncursesw, with its terminfo part) is loaded when a run first uses it
// rather than by the loader at every start: a run on a script of keys never draws on a
// terminal, and loading and binding the library would be a third of its start-up time.
// Included in place of <curses.h>; the library's functions are called as usual, and its
// variables (LINES, stdscr, ...) are reached in the loaded library through the names below.
// A file that also uses <term.h> includes it first, to reach cur_term the same way (and no
// name here may be one of the capability names that it defines as macros).

#include <curses.h>

namespace quillbex::host::curses {

// Loads the library, once. Throws std::runtime_error naming it when it cannot be loaded.
void Load();

// The address of the library's variable `name` (loading the library first).
void* Variable(const char* name);

// tiparm for a capability that takes two numbers (tiparm itself takes any number, which a
// call through the loaded library has to name).
char* ApplyTwoParameters(const char* capability, int first, int second);

template <typename T>
T& LibraryVariable(const char* name) {
  return *static_cast<T*>(Variable(name));
}

inline int& Lines() {
  static int& variable = LibraryVariable<int>("LINES");
  return variable;
}
inline int& Columns() {
  static int& variable = LibraryVariable<int>("COLS");
  return variable;
}
inline int& Colours() {
  static int& variable = LibraryVariable<int>("COLORS");
  return variable;
}
inline int& ColourPairs() {
  static int& variable = LibraryVariable<int>("COLOR_PAIRS");
  return variable;
}
inline WINDOW*& StandardScreen() {
  static WINDOW*& variable = LibraryVariable<WINDOW*>("stdscr");
  return variable;
}
inline WINDOW*& CurrentScreen() {
  static WINDOW*& variable = LibraryVariable<WINDOW*>("curscr");
  return variable;
}
inline chtype* AlternateCharacters() {
  static chtype* const variable = static_cast<chtype*>(Variable("acs_map"));
  return variable;
}
inline void*& CurrentTerminal() {
  static void*& variable = LibraryVariable<void*>("cur_term");
  return variable;
}

}  // namespace quillbex::host::curses

#undef LINES
#undef COLS
#undef COLORS
#undef COLOR_PAIRS
#undef stdscr
#undef curscr
#undef acs_map
#define LINES (::quillbex::host::curses::Lines())
#define COLS (::quillbex::host::curses::Columns())
#define COLORS (::quillbex::host::curses::Colours())
#define COLOR_PAIRS (::quillbex::host::curses::ColourPairs())
#define stdscr (::quillbex::host::curses::StandardScreen())
#define curscr (::quillbex::host::curses::CurrentScreen())
#define acs_map (::quillbex::host::curses::AlternateCharacters())
#ifdef NCURSES_TERM_H_incl
#undef cur_term
#define cur_term (reinterpret_cast<TERMINAL*&>(::quillbex::host::curses::CurrentTerminal()))
#endif
