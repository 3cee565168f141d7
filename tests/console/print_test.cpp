// Printing, the cursor, colours and screen set-up.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console_rig.h"

namespace quillbex::console {
namespace {

// Leaving `mode` empty lets the adapter start in its own default text mode; the table below
// expects 3 on the colour adapters and 7 on the MDA and Hercules.
pc::MachineConfig Adapter(pc::AdapterKind kind, std::optional<uint8_t> mode = std::nullopt) {
  pc::MachineConfig config;
  config.adapter = kind;
  config.initial_mode = mode;
  return config;
}

// Runs the operation and gives the number of the RuntimeError it raises, or 0 when it returns
// normally. Another kind of exception is not caught here, so it fails the test instead of passing
// for a number.
template <typename F>
int ErrorOf(F&& operation) {
  try {
    operation();
  } catch (const RuntimeError& error) {
    return error.number();
  }
  return 0;
}

// A number from zero up has a blank where the minus sign would stand, so 14 takes three
// characters, as does -14. Both ends of the 16-bit range are checked because -32768 has no
// positive counterpart in 16 bits.
TEST(NumberForm, SignThenDigits) {
  EXPECT_EQ(Console::NumberText(0).Bytes(), " 0");
  EXPECT_EQ(Console::NumberText(9).Bytes(), " 9");
  EXPECT_EQ(Console::NumberText(14).Bytes(), " 14");
  EXPECT_EQ(Console::NumberText(-3).Bytes(), "-3");
  EXPECT_EQ(Console::NumberText(-32768).Bytes(), "-32768");
  EXPECT_EQ(Console::NumberText(32767).Bytes(), " 32767");
}

TEST(PrintNumberTest, AddsOneBlankAfterTheDigits) {
  ConsoleRig rig;
  // Each number takes its sign place, its digits and one blank: " 0 " fills columns 1 to 3 and
  // leaves the cursor at 4, then "-5 " fills 4 to 6 and leaves it at 7.
  rig.console().PrintNumber(0, false);
  EXPECT_EQ(rig.console().CursorColumn(), 4);
  rig.console().PrintNumber(-5, false);
  EXPECT_EQ(rig.console().CursorColumn(), 7);
  rig.console().PrintText("|", false);
  EXPECT_EQ(rig.Row(1), " 0 -5 |");
}

TEST(PrintTextTest, AMessageOfTextNumberTextShowsTheNumberBetweenBlanks) {
  ConsoleRig rig;
  rig.console().PrintText("First Name (", false);
  rig.console().PrintNumber(10, false);
  rig.console().PrintText(" char. max.) ", false);
  // Twelve characters, then four for " 10 ", then thirteen make 29, so the cursor stands at column
  // 30. The last of them is a blank, which the expected row leaves off: Row gives a row without
  // its trailing blanks.
  EXPECT_EQ(rig.Row(1), "First Name ( 10  char. max.)");
  EXPECT_EQ(rig.console().CursorRow(), 1);
  EXPECT_EQ(rig.console().CursorColumn(), 30);
  EXPECT_EQ(rig.machine().video().CursorPosition().column, 29);  // the BIOS cursor follows
}

// Whether a text fits is decided before its first character is stored. Twelve bytes do not fit in
// columns 71 to 80, so the whole text moves down and nothing of it is left on row 1.
TEST(PrintTextTest, ATextThatDoesNotFitStartsOnTheNextRow) {
  ConsoleRig rig;
  rig.console().MoveCursor(1, 71);  // 10 columns left
  rig.console().PrintText("twelve bytes", false);
  EXPECT_EQ(rig.Row(1), "");
  EXPECT_EQ(rig.Row(2), "twelve bytes");

  rig.console().MoveCursor(5, 71);
  rig.console().PrintText("ten bytes!", false);  // fits exactly
  EXPECT_EQ(rig.Row(5), std::string(70, ' ') + "ten bytes!");
  // Filling column 80 moves the cursor on at once, without waiting for the next character.
  EXPECT_EQ(rig.console().CursorRow(), 6);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
}

// At column 1 a fresh row would offer no more room, so a long text is not moved down but broken at
// the edge: 80 of the 92 characters on row 3 and 12 on row 4.
TEST(PrintTextTest, FromColumnOneALongTextWrapsAtTheRightEdge) {
  ConsoleRig rig;
  rig.console().MoveCursor(3, 1);
  const std::string text = std::string(80, 'a') + "bbbbbbbbbbbb";
  rig.console().PrintText(Text(text), false);
  EXPECT_EQ(rig.Row(3), std::string(80, 'a'));
  EXPECT_EQ(rig.Row(4), "bbbbbbbbbbbb");
  EXPECT_EQ(rig.console().CursorColumn(), 13);
}

TEST(PrintTextTest, NewlineGoesToColumnOneOfTheNextRowOnce) {
  ConsoleRig rig;
  rig.console().PrintText("abc", true);
  EXPECT_EQ(rig.console().CursorRow(), 2);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
  rig.console().PrintText(Text(std::string(80, 'x')), true);  // already on the next row at the edge
  EXPECT_EQ(rig.console().CursorRow(), 3);
  // The cursor is at column 1 here too, yet this newline does count. Only a text that has itself
  // just run over the edge uses up its newline, so column 1 alone is not enough to skip it.
  rig.console().PrintText("", true);
  EXPECT_EQ(rig.console().CursorRow(), 4);
}

TEST(PrintTextTest, TheTextAreaScrollsAndTheBottomRowStays) {
  ConsoleRig rig;
  rig.console().MoveCursor(25, 1);  // the key line is hidden: the bottom row is reachable
  rig.console().PrintText("bottom", false);
  rig.console().MoveCursor(1, 1);
  for (int i = 1; i <= 30; ++i) rig.console().PrintText(Text("line " + std::to_string(i)), true);
  EXPECT_EQ(rig.Row(1), "line 8");
  EXPECT_EQ(rig.Row(23), "line 30");
  EXPECT_EQ(rig.Row(24), "");
  EXPECT_EQ(rig.Row(25), "bottom");
  EXPECT_EQ(rig.console().CursorRow(), 24);
}

TEST(PrintTextTest, PrintingOnTheBottomRowScrollsOnlyTheTextArea) {
  ConsoleRig rig;
  rig.console().PrintText("top", false);
  rig.console().MoveCursor(25, 1);
  // The newline has no row below 25 to go to. It scrolls the text area, which pushes "top" off row
  // 1, and puts the cursor on row 24, while row 25 keeps its text.
  rig.console().PrintText("last", true);
  EXPECT_EQ(rig.Row(25), "last");
  EXPECT_EQ(rig.console().CursorRow(), 24);
  EXPECT_EQ(rig.Row(1), "");  // the text area moved up by one
}

// The low four bits hold the foreground, the next three the background, and bit 7 the blinking
// that a foreground of 16 or more asks for. So 11 on 6 is 6 * 16 + 11 = 0x6B, and 20 on 9 is 0x80
// + 0x10 + 4 = 0x94.
TEST(SetColoursTest, BuildTheAttributeByte) {
  ConsoleRig rig;
  Console& console = rig.console();
  console.SetColours(11, 6);
  EXPECT_EQ(console.Attribute(), 0x6B);
  console.SetColours(20, 9);  // blinking red on blue (9 shows as 1)
  EXPECT_EQ(console.Attribute(), 0x94);
  // An omitted part keeps its earlier value: the blinking red stays under the new background 7,
  // which gives 0x80 + 0x70 + 4.
  console.SetColours(std::nullopt, 7);
  EXPECT_EQ(console.Attribute(), 0xF4);
  console.SetColours(7, std::nullopt);
  EXPECT_EQ(console.Attribute(), 0x77);
  EXPECT_EQ(ErrorOf([&] { console.SetColours(32, 0); }), 5);
  EXPECT_EQ(ErrorOf([&] { console.SetColours(-1, 0); }), 5);
  EXPECT_EQ(ErrorOf([&] { console.SetColours(0, 16); }), 5);
  EXPECT_EQ(console.Attribute(), 0x77);  // a refused call changes nothing

  console.SetColours(4, 0);
  console.PrintText("R", false);
  EXPECT_EQ(rig.CellAt(1, 1), (pc::Cell{'R', 0x04}));
}

TEST(MoveCursorTest, RangeIsTheScreenAndErrorFiveOutside) {
  ConsoleRig rig;
  Console& console = rig.console();
  console.MoveCursor(25, 80);
  EXPECT_EQ(console.CursorRow(), 25);
  console.MoveCursor(std::nullopt, 3);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.CursorColumn(), 3);
  console.MoveCursor(7, std::nullopt);
  EXPECT_EQ(console.CursorColumn(), 3);
  // Each pair is one step outside the 25 by 80 screen, on each of its four sides.
  for (const auto& [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_EQ(ErrorOf([&] { console.MoveCursor(row, column); }), 5) << row << "," << column;
  }
  EXPECT_EQ(console.CursorRow(), 7);
}

TEST(ClearScreenTest, BlanksInTheCurrentColoursAndHomesTheCursor) {
  ConsoleRig rig;
  rig.console().PrintText("something", true);
  rig.console().SetColours(11, 6);
  rig.console().ClearScreen();
  EXPECT_EQ(rig.Row(1), "");
  EXPECT_EQ(rig.CellAt(1, 1), (pc::Cell{' ', 0x6B}));
  EXPECT_EQ(rig.CellAt(25, 80), (pc::Cell{' ', 0x6B}));
  EXPECT_EQ(rig.console().CursorRow(), 1);
  EXPECT_EQ(rig.console().CursorColumn(), 1);
}

// The machine is built by hand because the cursor has to be moved between its construction and
// Install. The BIOS byte holds the last row's number, so 42 means 43 rows, and BIOS positions
// count from 0, so (9, 4) becomes row 10, column 5.
TEST(InstallTest, TakesTheScreenOverAsItStands) {
  pc::MachineConfig config;
  config.bios_rows_byte = 42;
  quillbex::testing::TestMachineOptions options;
  options.machine = config;
  quillbex::testing::TestMachine test_machine(options);
  test_machine.machine().video().SetCursorPosition(9, 4);
  Console console(test_machine.machine());
  console.Install();
  EXPECT_EQ(console.Rows(), 43);
  EXPECT_EQ(console.CursorRow(), 10);
  EXPECT_EQ(console.CursorColumn(), 5);
  EXPECT_FALSE(console.KeyLineShown());
}

// Console output differs here from VideoPrint, which waits on the VGA as well. The count of status
// reads shows whether a wait took place, and the memory checks show that both ways store the same
// character and attribute pairs.
TEST(Output, WaitsForTheRetraceOnlyOnAFirstGenerationColourAdapter) {
  struct Case {
    pc::AdapterKind adapter;
    uint16_t segment;
    bool waits;
  };
  for (const Case& c :
       {Case{pc::AdapterKind::kCga, 0xB800, true}, Case{pc::AdapterKind::kVga, 0xB800, false},
        Case{pc::AdapterKind::kEga, 0xB800, false}, Case{pc::AdapterKind::kMda, 0xB000, false},
        Case{pc::AdapterKind::kHercules, 0xB000, false}}) {
    ConsoleRig rig("", Adapter(c.adapter));
    const uint64_t reads = rig.machine().crt_status_reads();
    rig.console().SetColours(14, 1);
    rig.console().PrintText("AB", false);
    const uint64_t waited = rig.machine().crt_status_reads() - reads;
    // Two waits for each character, each of at least two reads.
    if (c.waits) {
      EXPECT_GE(waited, 8u) << static_cast<int>(c.adapter);
    } else {
      EXPECT_EQ(waited, 0u) << static_cast<int>(c.adapter);
    }
    const pc::Memory& memory = rig.machine().memory();
    EXPECT_EQ(memory.Read(c.segment, 0), 'A');
    EXPECT_EQ(memory.Read(c.segment, 1), 0x1E);
    EXPECT_EQ(memory.Read(c.segment, 2), 'B');
    EXPECT_EQ(memory.Read(c.segment, 3), 0x1E);
  }
}

// One request for 80 columns and `rows` rows. In a refused case `mode_after` is the mode the
// machine started in. The switches decide on the EGA: 43 rows are granted with 0x09 and refused
// with 0x07.
struct ModeCase {
  const char* name;
  pc::AdapterKind adapter;
  std::optional<uint8_t> initial_mode;
  int rows;
  bool refused;
  uint8_t mode_after;
  uint8_t ega_switches = 0x09;
};
// GoogleTest finds this overload by the argument's namespace and shows the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const ModeCase& value, std::ostream* out) { *out << value.name; }

class SetTextModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SetTextModeTest, SwitchesOrRefusesWithErrorFiveBeforeChangingAnything) {
  const ModeCase& c = GetParam();
  pc::MachineConfig config = Adapter(c.adapter, c.initial_mode);
  config.ega_switches = c.ega_switches;
  ConsoleRig rig("", config);
  rig.console().MoveCursor(10, 10);
  rig.console().PrintText("kept", false);
  const int error = ErrorOf([&] { rig.console().SetTextMode(80, c.rows); });
  EXPECT_EQ(error, c.refused ? 5 : 0);
  EXPECT_EQ(rig.console().Rows(), c.refused ? 25 : c.rows);
  // The console's row count and the machine's must agree after a refusal too, since the console
  // scrolls and checks cursor positions by its own.
  EXPECT_EQ(rig.console().Rows(), rig.machine().ScreenRows());
  EXPECT_EQ(rig.machine().video().CurrentMode().mode, c.mode_after);
  if (c.refused) {
    // The report is to show over the screen as it was, at the cursor.
    EXPECT_EQ(rig.Row(10), "         kept");
    EXPECT_EQ(rig.console().CursorRow(), 10);
    EXPECT_EQ(rig.console().CursorColumn(), 14);
  } else {
    EXPECT_EQ(rig.console().CursorRow(), 1);  // the mode set homes the cursor
    EXPECT_EQ(rig.Row(10), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, SetTextModeTest,
    ::testing::Values(
        ModeCase{"Vga43", pc::AdapterKind::kVga, std::nullopt, 43, false, 3},
        ModeCase{"Vga50", pc::AdapterKind::kVga, std::nullopt, 50, false, 3},
        ModeCase{"VgaMono50", pc::AdapterKind::kVga, 7, 50, false, 7},
        ModeCase{"Ega43", pc::AdapterKind::kEga, std::nullopt, 43, false, 3},
        ModeCase{"EgaMono43", pc::AdapterKind::kEga, 7, 43, false, 7, 0x0B},
        ModeCase{"EgaPlainColour43", pc::AdapterKind::kEga, std::nullopt, 43, true, 3, 0x07},
        ModeCase{"Ega50", pc::AdapterKind::kEga, std::nullopt, 50, true, 3},
        ModeCase{"Mcga43", pc::AdapterKind::kMcga, std::nullopt, 43, true, 3},
        ModeCase{"Mcga50", pc::AdapterKind::kMcga, std::nullopt, 50, true, 3},
        ModeCase{"Cga43", pc::AdapterKind::kCga, std::nullopt, 43, true, 3},
        ModeCase{"Mda43", pc::AdapterKind::kMda, std::nullopt, 43, true, 7},
        ModeCase{"Hercules50", pc::AdapterKind::kHercules, std::nullopt, 50, true, 7}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) {
      // GoogleTest needs these names to be unique and made of letters, digits and underscores, so
      // a new case must follow that.
      return std::string(param_info.param.name);
    });

// Asking for the shape already set must not set the mode again, because that would blank the
// screen and home the cursor. Column 5 is where "keep" left it.
TEST(SetTextModeTest, TheSameModeLeavesTheScreenAlone) {
  ConsoleRig rig;
  rig.console().PrintText("keep", false);
  rig.console().SetTextMode(80, 25);
  EXPECT_EQ(rig.Row(1), "keep");
  EXPECT_EQ(rig.console().CursorColumn(), 5);
}

// Going back to 25 rows is a real mode set, so the "x" is gone. The unknown shapes come last, one
// with a wrong width and one with a wrong row count.
TEST(SetTextModeTest, BackFromFiftyRowsAndUnknownShapes) {
  ConsoleRig rig;
  rig.console().SetTextMode(80, 50);
  rig.console().PrintText("x", false);
  rig.console().SetTextMode(80, 25);
  EXPECT_EQ(rig.console().Rows(), 25);
  EXPECT_EQ(rig.Row(1), "");
  EXPECT_EQ(ErrorOf([&] { rig.console().SetTextMode(40, 25); }), 5);
  EXPECT_EQ(ErrorOf([&] { rig.console().SetTextMode(80, 30); }), 5);
}

}  // namespace
}  // namespace quillbex::console
