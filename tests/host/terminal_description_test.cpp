#include "host/terminal_description.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbex::host {
namespace {

// A compiled entry: the six counts, the names, the booleans (all off), one number.
std::string Entry(unsigned magic, unsigned booleans) {
  const std::string names("tmux|test", 10);  // with its NUL
  std::string entry;
  // Each count takes two bytes, low byte first, which makes the header 12 bytes long.
  for (const unsigned count : {magic, static_cast<unsigned>(names.size()), booleans, 1u, 0u, 0u}) {
    entry += static_cast<char>(count & 0xFF);
    entry += static_cast<char>(count >> 8);
  }
  entry += names;
  entry += std::string(booleans, '\0');
  entry += std::string(2, '\x50');
  return entry;
}

TEST(TerminalDescription, BackgroundEraseIsSetInTheBooleansOfEitherFormat) {
  // The two terminfo format numbers, in octal: the older one and the one with wider numbers.
  for (const unsigned magic : {0432u, 01036u}) {
    const std::string entry = Entry(magic, 40);
    const std::optional<std::string> erasing = WithBackgroundErase(entry);
    ASSERT_TRUE(erasing.has_value()) << magic;
    ASSERT_EQ(erasing->size(), entry.size());
    // The flag is boolean number 28; nothing else changes.
    const size_t at = 12 + 10 + 28;
    EXPECT_EQ((*erasing)[at], 1);
    std::string back = *erasing;
    // Clearing the one byte must give the entry back, which proves that no other byte was touched.
    back[at] = 0;
    EXPECT_EQ(back, entry);
  }
}

TEST(TerminalDescription, AnEntryOfAnotherFormatOrWithoutTheFlagsPlaceIsLeftAlone) {
  EXPECT_FALSE(WithBackgroundErase(Entry(0x1234, 40)).has_value());
  // With 28 booleans the last one is number 27, so there is no place for number 28.
  EXPECT_FALSE(WithBackgroundErase(Entry(0432, 28)).has_value());
  // The header still promises 40 booleans, but 30 bytes hold only eight of them after the 22 bytes
  // of header and names.
  EXPECT_FALSE(WithBackgroundErase(Entry(0432, 40).substr(0, 30)).has_value());
  EXPECT_FALSE(WithBackgroundErase("").has_value());
}

// tmux gives its panes TERM=screen unless told otherwise, and sets TMUX in every pane.
TEST(TerminalDescription, TheTerminalIsTmuxByItsTermOrByTheTmuxVariable) {
  EXPECT_TRUE(IsTmux("tmux-256color", nullptr));
  EXPECT_TRUE(IsTmux("screen", "/tmp/tmux-0/default,1234,0"));
  EXPECT_TRUE(IsTmux("xterm-256color", "/tmp/tmux-0/default,1234,0"));
  EXPECT_FALSE(IsTmux("screen", nullptr));
  EXPECT_FALSE(IsTmux("screen", ""));
  EXPECT_FALSE(IsTmux("xterm-256color", nullptr));
}

TEST(TerminalDescription, PaddingIsTakenOutOfCapabilitiesWrittenDirectly) {
  struct Case {
    std::string capability;
    std::string written;
  };
  // A mark needs a number and its closing bracket to count as padding. `$<>`, `$<5` and `$<x>`
  // therefore stay as they are, and in `$$<3>` only the second dollar belongs to the mark.
  for (const Case& c : {Case{"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},  // vt100 clear
                        Case{"\x1b[m\x0f$<2>", "\x1b[m\x0f"},       // vt100 sgr0
                        Case{"\x1b[25;1H$<5>", "\x1b[25;1H"},       // vt100 cup
                        Case{"a$<2.5*/>b$<1/*>c", "abc"},           // every form
                        Case{"\x1b[?1049l", "\x1b[?1049l"},         // nothing to take
                        Case{"$<>", "$<>"}, Case{"$<5", "$<5"}, Case{"$<x>", "$<x>"},
                        Case{"$$<3>", "$"}, Case{"", ""}}) {
    EXPECT_EQ(WithoutPadding(c.capability), c.written) << c.capability;
  }
}

}  // namespace
}  // namespace quillbex::host
