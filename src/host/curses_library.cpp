// The library's functions that the program calls, each defined here under its own name and
// passed on to the loaded library. The program is not linked to the library, so these are
// the only definitions of the names it sees; the library's own calls among its functions stay
// inside it. The compiler checks each definition against the library's header.

#define NCURSES_NOMACROS
#include "host/curses_library.h"

#include <dlfcn.h>
#include <term.h>

#include <stdexcept>
#include <string>

namespace quillbex::host::curses {
namespace {

#define QUILLBEX_STRINGIFY_VALUE(value) #value
#define QUILLBEX_STRINGIFY(value) QUILLBEX_STRINGIFY_VALUE(value)
// The library's run-time name for the major version of the header built against.
constexpr const char* kLibraryName = "libncursesw.so." QUILLBEX_STRINGIFY(NCURSES_VERSION_MAJOR);

void* LibraryHandle() {
  // The terminfo part is a dependency of the library (or inside it): looked up through the
  // same handle either way.
  static void* const handle = [] {
    void* const loaded = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) {
      const char* const why = dlerror();
      throw std::runtime_error(std::string("the terminal library ") + kLibraryName +
                               " could not be loaded" + (why != nullptr ? ": " : "") +
                               (why != nullptr ? why : ""));
    }
    return loaded;
  }();
  return handle;
}

void* Symbol(const char* name) {
  void* const address = dlsym(LibraryHandle(), name);
  if (address == nullptr) {
    throw std::runtime_error(std::string("the terminal library ") + kLibraryName + " has no " +
                             name);
  }
  return address;
}

template <typename Function>
Function LibraryFunction(const char* name) {
  return reinterpret_cast<Function>(Symbol(name));
}

}  // namespace

void Load() { LibraryHandle(); }

void* Variable(const char* name) { return Symbol(name); }

char* ApplyTwoParameters(const char* capability, int first, int second) {
  static const auto apply = LibraryFunction<decltype(&::tiparm)>("tiparm");
  return apply(capability, first, second);
}

}  // namespace quillbex::host::curses

// Each name in parentheses, as some of them are macros too.
#define QUILLBEX_PASS_ON(result, name, parameters, arguments)                   \
  extern "C" result(name) parameters {                                          \
    static const auto function =                                                \
        ::quillbex::host::curses::LibraryFunction<result(*) parameters>(#name); \
    return function arguments;                                                  \
  }

QUILLBEX_PASS_ON(int, COLOR_PAIR, (int pair), (pair))
QUILLBEX_PASS_ON(int, beep, (void), ())
QUILLBEX_PASS_ON(int, clearok, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(void, delscreen, (SCREEN * screen), (screen))
QUILLBEX_PASS_ON(int, doupdate, (void), ())
QUILLBEX_PASS_ON(int, endwin, (void), ())
QUILLBEX_PASS_ON(bool, has_colors, (void), ())
QUILLBEX_PASS_ON(int, init_pair,
                 (NCURSES_PAIRS_T pair, NCURSES_COLOR_T foreground, NCURSES_COLOR_T background),
                 (pair, foreground, background))
QUILLBEX_PASS_ON(int, leaveok, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, mvwadd_wch, (WINDOW * window, int row, int column, const cchar_t* cell),
                 (window, row, column, cell))
QUILLBEX_PASS_ON(int, mvwaddch, (WINDOW * window, int row, int column, const chtype cell),
                 (window, row, column, cell))
QUILLBEX_PASS_ON(int, mvwaddnwstr,
                 (WINDOW * window, int row, int column, const wchar_t* text, int length),
                 (window, row, column, text, length))
QUILLBEX_PASS_ON(SCREEN*, newterm, (const char* type, FILE* output, FILE* input),
                 (type, output, input))
QUILLBEX_PASS_ON(int, noecho, (void), ())
QUILLBEX_PASS_ON(int, nonl, (void), ())
QUILLBEX_PASS_ON(int, resizeterm, (int height, int width), (height, width))
QUILLBEX_PASS_ON(int, scrollok, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, set_escdelay, (int milliseconds), (milliseconds))
QUILLBEX_PASS_ON(SCREEN*, set_term, (SCREEN * screen), (screen))
QUILLBEX_PASS_ON(int, setcchar,
                 (cchar_t * cell, const wchar_t* text, const attr_t attributes,
                  NCURSES_PAIRS_T pair, const void* options),
                 (cell, text, attributes, pair, options))
QUILLBEX_PASS_ON(int, start_color, (void), ())
QUILLBEX_PASS_ON(int, wattrset, (WINDOW * window, int attributes), (window, attributes))
QUILLBEX_PASS_ON(void, wbkgdset, (WINDOW * window, chtype cell), (window, cell))
QUILLBEX_PASS_ON(int, werase, (WINDOW * window), (window))
QUILLBEX_PASS_ON(int, wget_wch, (WINDOW * window, wint_t* key), (window, key))
QUILLBEX_PASS_ON(int, wmove, (WINDOW * window, int row, int column), (window, row, column))
QUILLBEX_PASS_ON(int, wnoutrefresh, (WINDOW * window), (window))
QUILLBEX_PASS_ON(int, wrefresh, (WINDOW * window), (window))
QUILLBEX_PASS_ON(int, curs_set, (int visibility), (visibility))
QUILLBEX_PASS_ON(int, define_key, (const char* sequence, int key), (sequence, key))
QUILLBEX_PASS_ON(int, del_curterm, (TERMINAL * terminal), (terminal))
QUILLBEX_PASS_ON(int, intrflush, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, key_defined, (const char* sequence), (sequence))
QUILLBEX_PASS_ON(NCURSES_CONST char*, keyname, (int key), (key))
QUILLBEX_PASS_ON(int, keypad, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, meta, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, nodelay, (WINDOW * window, bool on), (window, on))
QUILLBEX_PASS_ON(int, raw, (void), ())
QUILLBEX_PASS_ON(int, setupterm, (const char* type, int descriptor, int* error),
                 (type, descriptor, error))
QUILLBEX_PASS_ON(int, tigetflag, (const char* name), (name))
QUILLBEX_PASS_ON(char*, tigetstr, (const char* name), (name))
