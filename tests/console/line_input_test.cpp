// The line editor (ReadLine), field input (AskField) and the key line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_rig.h"

namespace quillbex::console {
namespace {

// Feeds scripted keystrokes to a simulated machine and checks the text that the line editor and
// field input return, along with beeps, screen rows and cursor. In a key script a name in angle
// brackets stands for one key, and Enter ends each line read. Two case tables drive the editing
// keys and the field splitting; separate tests cover scrolling, redrawing, cursor shape and the
// key line, which need a look at the screen.
struct EditCase {
  const char* name;
  std::string keys;
  std::string result;
  // Counts keys refused with a beep; keys that are taken or silently ignored leave it at 0.
  int beeps = 0;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the case name
// instead of the struct's raw bytes.
void PrintTo(const EditCase& value, std::ostream* out) { *out << value.name; }

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, GiveTheTypedText) {
  const EditCase& c = GetParam();
  for (const pc::KeyboardKind kind : {pc::KeyboardKind::k101, pc::KeyboardKind::k84}) {
    pc::MachineConfig config;
    config.keyboard = kind;
    ConsoleRig rig(c.keys, config);
    EXPECT_EQ(rig.console().ReadLine("").Bytes(), c.result) << c.name;
    EXPECT_EQ(rig.beeps(), c.beeps) << c.name;
    // Leftover keys would mean that ReadLine returned before the final Enter, which the text alone
    // might not reveal.
    EXPECT_TRUE(rig.test_machine().terminal().script_used_up()) << c.name;
  }
}

// Editing starts in overwrite mode: after abc and two Lefts, X replaces b and gives aXc, while Ins
// before the X gives aXbc. Tab adds blanks up to the next multiple of eight, so a and Tab make one
// letter and seven blanks. RefusedKeysBeep expects five beeps, for Up, Down, Ctrl-G, Ctrl-L and
// Alt-X; F1 and Ctrl-C are dropped silently.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorKeys,
    ::testing::Values(
        EditCase{"EnterAtOnce", "<Enter>", ""},
        EditCase{"BlanksAtEitherEndStay", "  ab  <Enter>", "  ab  "},
        EditCase{"Overwrite", "abc<Left><Left>X<Enter>", "aXc"},
        EditCase{"InsTogglesInsert", "abc<Left><Left><Ins>X<Enter>", "aXbc"},
        EditCase{"CtrlRTogglesInsert", "abc<Home><Ctrl-R>X<Enter>", "Xabc"},
        EditCase{"InsTwiceIsOverwrite", "abc<Home><Ins><Ins>X<Enter>", "Xbc"},
        EditCase{"LeftEndsInsert", "abc<Ins><Left>X<Enter>", "abX"},
        EditCase{"HomeEndsInsert", "abc<Left><Ins><Home>X<Enter>", "Xbc"},
        EditCase{"LineFeedIgnoredAndEndsInsert", "abc<Home><Ins><Ctrl-Enter>X<Enter>", "Xbc"},
        EditCase{"DelKeepsInsert", "abcd<Home><Ins><Del>X<Enter>", "Xbcd"},
        EditCase{"Backspace", "abc<Bksp><Enter>", "ab"},
        EditCase{"CtrlHIsBackspace", "abc<Ctrl-H><Enter>", "ab"},
        EditCase{"BackspaceInside", "abc<Left><Bksp><Enter>", "ac"},
        EditCase{"BackspaceAtStartDeletesUnderCursor", "abc<Home><Bksp><Enter>", "bc"},
        EditCase{"BackspaceOnEmptyLine", "<Bksp>a<Enter>", "a"},
        EditCase{"Del", "abc<Home><Del><Enter>", "bc"},
        EditCase{"DelAtEnd", "abc<Del><Enter>", "abc"},
        EditCase{"RightAtEndTypesBlanks", "ab<Right><Right>c<Enter>", "ab  c"},
        EditCase{"RightInside", "ab<Home><Right>X<Enter>", "aX"},
        EditCase{"HomeEnd", "abc<Home><End>X<Enter>", "abcX"},
        EditCase{"CtrlKCtrlN", "abc<Ctrl-K>X<Ctrl-N>Y<Enter>", "XbcY"},
        EditCase{"CtrlLeft", "one two three<Ctrl-Left>X<Enter>", "one two Xhree"},
        EditCase{"CtrlLeftTwice", "one two three<Ctrl-Left><Ctrl-Left>X<Enter>", "one Xwo three"},
        EditCase{"CtrlB", "one two<Ctrl-B>X<Enter>", "one Xwo"},
        EditCase{"CtrlRight", "one two<Home><Ctrl-Right>X<Enter>", "one Xwo"},
        EditCase{"CtrlFPastTheLastWord", "one two<Home><Ctrl-F><Ctrl-F>X<Enter>", "one twoX"},
        EditCase{"WordsAreLettersAndDigits", "a.b-c9<Ctrl-Left>X<Enter>", "a.b-X9"},
        EditCase{"CtrlEnd", "abcdef<Home><Right><Right><Ctrl-End>X<Enter>", "abX"},
        EditCase{"CtrlE", "abcdef<Left><Left><Ctrl-E><Enter>", "abcd"},
        EditCase{"Esc", "abc<Esc>xy<Enter>", "xy"}, EditCase{"CtrlU", "abc<Ctrl-U><Enter>", ""},
        EditCase{"EscEndsInsert", "abc<Ins><Esc>xy<Home>Z<Enter>", "Zy"},
        EditCase{"TabToTheNextMultipleOfEight", "a<Tab>b<Enter>", "a       b"},
        EditCase{"TabAtAMultipleOfEight", "abcdefgh<Tab>x<Enter>", "abcdefgh        x"},
        EditCase{"TabInInsertMode", "ab<Home><Ins><Tab><Enter>", "        ab"},
        EditCase{"TakenControls",
                 "<Ctrl-A><Ctrl-D><Ctrl-O><Ctrl-P><Ctrl-Q><Ctrl-S><Ctrl-V><Ctrl-W><Ctrl-X>"
                 "<Ctrl-Y><Ctrl-Z><Enter>",
                 "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A"},
        EditCase{"IgnoredKeys", "a<Ctrl-C>b<F1><F10>c<Enter>", "abc"},
        EditCase{"RefusedKeysBeep", "a<Up><Down><Ctrl-G><Ctrl-L><Alt-X>b<Enter>", "ab", 5},
        EditCase{"CtrlTLeavesTheLine", "ab<Ctrl-T>c<Ctrl-T><Enter>", "abc"},
        EditCase{"HighCharactersAreTaken", "<Alt-X>~<Enter>", "~", 1}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) {
      // GoogleTest builds the test name from this, so case names must be unique and free of blanks
      // and punctuation.
      return std::string(param_info.param.name);
    });

TEST(ReadLineTest, TheLineHoldsAtMost255Bytes) {
  // The 255 x fill the line, so each later character meets the limit. Overwriting with a keeps the
  // length at 255, while inserting b would make it 256 and gives the third beep after y and z.
  ConsoleRig rig(std::string(255, 'x') + "yz<Home>a<Ins>b<Enter>");
  const Text line = rig.console().ReadLine("");
  // y and z are refused; overwriting at the start is allowed, inserting is not.
  EXPECT_EQ(line.Bytes(), "a" + std::string(254, 'x'));
  EXPECT_EQ(rig.beeps(), 3);
}

TEST(ReadLineTest, PrintsThePromptAndEndsOnTheNextRow) {
  ConsoleRig rig("Ann<Enter>");
  rig.console().MoveCursor(3, 1);
  EXPECT_EQ(rig.console().ReadLine("Name: ").Bytes(), "Ann");
  EXPECT_EQ(rig.Row(3), "Name: Ann");
  EXPECT_EQ(rig.console().CursorRow(), 4);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
}

TEST(ReadLineTest, TheLineRunsOnOverTheFollowingRowsAndScrolls) {
  ConsoleRig rig("abcdefghij<Enter>");
  // Columns 75 to 80 take abcdef and ghij needs a new row, which scrolls the text up once. Enter
  // scrolls it again, so abcdef ends on row 22 and ghij on row 23.
  rig.console().MoveCursor(24, 75);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "abcdefghij");
  EXPECT_EQ(rig.Row(22), std::string(74, ' ') + "abcdef");
  EXPECT_EQ(rig.Row(23), "ghij");
  EXPECT_EQ(rig.Row(24), "");
  EXPECT_EQ(rig.console().CursorRow(), 24);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
}

TEST(ReadLineTest, ALineEndingAtTheRightEdgeMovesDownOneRowOnly) {
  ConsoleRig rig("abcd<Enter>");
  // The four letters fill columns 77 to 80 and already carry the cursor to row 2, so Enter must
  // not add another row.
  rig.console().MoveCursor(1, 77);
  rig.console().ReadLine("");
  EXPECT_EQ(rig.console().CursorRow(), 2);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
}

TEST(ReadLineTest, ErasedTextLeavesTheScreen) {
  // Backspace removes d and Ctrl-End removes ef, leaving abc. The prompt, abc and 90 q take 2 + 3
  // + 90 = 95 columns, so Esc has to blank 15 cells on row 2 as well as the rest of row 1.
  ConsoleRig rig("abcdef<Left><Left><Bksp><Ctrl-End>" + std::string(90, 'q') + "<Esc>ok<Enter>");
  EXPECT_EQ(rig.console().ReadLine("> ").Bytes(), "ok");
  EXPECT_EQ(rig.Row(1), "> ok");
  EXPECT_EQ(rig.Row(2), "");
}

TEST(ReadLineTest, TheEditedLineIsShownAsItStands) {
  // Inserting in front moves abc two cells right, so the tail after the cursor must be redrawn,
  // not just the typed letters.
  ConsoleRig rig("abc<Home><Ins>XY<Enter>");
  rig.console().ReadLine("");
  EXPECT_EQ(rig.Row(1), "XYabc");
}

TEST(ReadLineTest, InsertModeShowsALargeCursorAndTheShapeComesBack) {
  pc::MachineConfig config;
  RawKeyboardRig rig(config);
  // a, Ins, b, Enter as the keyboard sends them (grey Ins behind E0h).
  rig.terminal().Type({0x1E, 0x9E, 0xE0, 0x52, 0xE0, 0xD2, 0x30, 0xB0, 0x1C, 0x9C});
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "ab");
  const pc::VideoBios::CursorInfo cursor = rig.machine().video().CursorPosition();
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.end_line, 7);
  const std::vector<bool>& large = rig.terminal().cursor_large_shown();
  // Normal, large and normal again need at least three entries. The assertion stops the test here
  // because front and back are undefined on an empty vector.
  ASSERT_GE(large.size(), 3u);
  EXPECT_FALSE(large.front());  // overwrite at the start
  EXPECT_NE(std::find(large.begin(), large.end(), true), large.end());
  EXPECT_FALSE(large.back());  // back to the normal shape after Enter
}

TEST(KeyLine, CtrlTShowsAndHidesTheFunctionKeysOnTheBottomRow) {
  // The first Ctrl-T and Enter serve the first ReadLine, the second pair the later one, so the
  // checks between them see the key line shown.
  ConsoleRig rig("<Ctrl-T><Enter><Ctrl-T><Enter>");
  rig.console().ReadLine("");
  EXPECT_TRUE(rig.console().KeyLineShown());
  const std::string line = rig.Row(25);
  EXPECT_EQ(line.substr(0, 1), "1");
  EXPECT_NE(line.find("10"), std::string::npos);
  EXPECT_EQ(rig.CellAt(25, 2).attribute, 0x70);  // an empty label field in reverse video
  EXPECT_EQ(rig.CellAt(25, 8).attribute, 0x07);
  // The bottom row is outside reach while the key line shows.
  EXPECT_THROW(rig.console().MoveCursor(25, 1), RuntimeError);
  rig.console().ClearScreen();
  EXPECT_EQ(rig.Row(25).substr(0, 1), "1");  // redrawn after a clear

  rig.console().ReadLine("");
  EXPECT_FALSE(rig.console().KeyLineShown());
  EXPECT_EQ(rig.Row(25), "");
}

TEST(KeyLine, HideKeyLineBlanksTheBottomRowInTheCurrentColours) {
  ConsoleRig rig("<Ctrl-T><Enter>");
  rig.console().ReadLine("");
  rig.console().SetColours(11, 6);
  rig.console().HideKeyLine();
  EXPECT_FALSE(rig.console().KeyLineShown());
  EXPECT_EQ(rig.Row(25), "");
  // Background 6 in the high four bits and foreground 11 in the low four give 6Bh. The row
  // therefore takes the colours set just before hiding, not those it was drawn in.
  EXPECT_EQ(rig.CellAt(25, 1), (pc::Cell{' ', 0x6B}));
  rig.console().HideKeyLine();  // already hidden: nothing happens
  // This move throws while the key line shows, so returning normally proves that the bottom row is
  // free again.
  rig.console().MoveCursor(25, 1);
}

struct FieldCase {
  const char* name;
  std::string keys;
  std::string field;
  int redos = 0;
};
void PrintTo(const FieldCase& value, std::ostream* out) { *out << value.name; }

class AskFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AskFieldTest, SplitsOffOneField) {
  const FieldCase& c = GetParam();
  ConsoleRig rig(c.keys);
  EXPECT_EQ(rig.console().AskField("Dir?").Bytes(), c.field) << c.name;
  int redos = 0;
  // A refused entry takes three rows: the entry, a blank row and the message. Two refusals put the
  // messages on rows 3 and 6, so none scrolls away before it is counted.
  for (int row = 1; row <= 24; ++row) redos += rig.Row(row) == "Redo from start" ? 1 : 0;
  EXPECT_EQ(redos, c.redos) << c.name;
}

// Blanks outside quotes are trimmed and those inside are kept. A comma outside quotes, or text
// after a closing quote, refuses the whole line, so TextAfterTheQuote is asked three times and
// returns ok after two redos. Without a closing quote, the field keeps its comma and trailing
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Fields, AskFieldTest,
    ::testing::Values(FieldCase{"Plain", "\\LOGDATA<Enter>", "\\LOGDATA"},
                      FieldCase{"BlanksAround", "   \\DATA   <Enter>", "\\DATA"},
                      FieldCase{"LeadingTab", "<Tab>  x  <Enter>", "x"},
                      FieldCase{"Empty", "<Enter>", ""},
                      FieldCase{"Quoted", "\"a,b\"<Enter>", "a,b"},
                      FieldCase{"QuotedKeepsBlanks", "\" a b \"<Enter>", " a b "},
                      FieldCase{"UnclosedQuoteRunsToTheEnd", "\"  a, b  <Enter>", "  a, b  "},
                      FieldCase{"Comma", "a,b<Enter>c<Enter>", "c", 1},
                      FieldCase{"TrailingComma", "a,<Enter>b<Enter>", "b", 1},
                      FieldCase{"TextAfterTheQuote", "\"a\" x<Enter>\"a,b\"x<Enter>ok<Enter>", "ok",
                                2}),
    [](const ::testing::TestParamInfo<FieldCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(AskFieldTest, RedoFromStartAsksAgain) {
  ConsoleRig rig("a,b<Enter>c<Enter>");
  EXPECT_EQ(rig.console().AskField("New directory (ENTER=\\LOGDATA)?").Bytes(), "c");
  EXPECT_EQ(rig.Row(1), "New directory (ENTER=\\LOGDATA)?a,b");
  EXPECT_EQ(rig.Row(2), "");
  EXPECT_EQ(rig.Row(3), "Redo from start");
  EXPECT_EQ(rig.Row(4), "New directory (ENTER=\\LOGDATA)?c");
  EXPECT_EQ(rig.console().CursorRow(), 5);
}

}  // namespace
}  // namespace quillbex::console
