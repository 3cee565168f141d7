#pragma once

// tmux erases in the current background colour (bce), but its terminal descriptions, like the
// screen ones they follow, do not say so; curses then writes every blank of a coloured screen
// one by one. While an ErasingDescription lives, TERMINFO points curses at a private copy of
// the description with bce set, when the terminal is tmux (TERM names it, or TMUX is set, as
// tmux sets it for its panes whatever TERM they are given, "screen" by default) and its
// description lacks bce; under a TERM of another family the copy is made from tmux's own
// description (tmux-256color) where there is one. Anything unexpected (no description found, a
// format not known) leaves TERMINFO as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillbex::host {

class ErasingDescription {
 public:
  ErasingDescription();
  ~ErasingDescription();  // puts TERMINFO back and removes the copy
  ErasingDescription(const ErasingDescription&) = delete;
  ErasingDescription& operator=(const ErasingDescription&) = delete;

  bool active() const { return !directory_.empty(); }

 private:
  std::filesystem::path directory_;
  std::optional<std::string> terminfo_before_;
};

// Whether a terminal of type `term`, in an environment whose TMUX variable holds `tmux`
// (nullptr when unset), is tmux, which erases in the background colour.
bool IsTmux(std::string_view term, const char* tmux);

// The compiled description with bce set, from the bytes of a compiled terminfo entry; nothing
// when the bytes are not an entry of a known format or have no place for the flag.
std::optional<std::string> WithBackgroundErase(std::string entry);

// A capability string as the program writes it itself (not through curses): without the
// padding specifications ($<5>, $<2*/>) that only a terminal output routine understands and
// that a terminal would otherwise show as text. Anything else stays as it is.
std::string WithoutPadding(std::string_view capability);

}  // namespace quillbex::host
