/*
 * Drives the emulated video BIOS through mode sets, fonts, teletype output and scrolling, and
 * checks what becomes of the screen. Calls go in through the machine's VideoBios; results are read
 * back from its own queries, the BIOS data area, video memory and the Frame that Snapshot
 * composes. Print and Row write and read the text for the output tests. The tables of adapters
 * build a fresh machine for each row, since the adapter is fixed by the configuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/screen_text.h"
#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::AdapterKind;
namespace bda = pc::bda;

void Print(pc::VideoBios& video, const std::string& text) {
  for (const char c : text) video.TeletypeOutput(static_cast<uint8_t>(c));
}

std::string Row(const pc::Frame& frame, int row) {
  std::string text;
  for (int column = 0; column < frame.columns; ++column) {
    text += static_cast<char>(frame.At(row, column).character);
  }
  // Trailing blanks are cut so that rows compare with plain strings. On a blank row
  // find_last_not_of gives npos, npos + 1 wraps to 0 and the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(VideoBiosTest, EightByEightFontGivesTheRowsOfTheAdapter) {
  struct Case {
    const char* name;
    pc::MachineConfig config;
    std::optional<int> scan_lines;  // selected before the mode set
    uint8_t mode;
    int rows;
    // Rows minus one, except on CGA, MDA and Hercules, where the byte is 0 although the screen has
    // 25 rows.
    uint8_t rows_byte;
  };
  pc::MachineConfig ega_colour_display = WithAdapter(AdapterKind::kEga);
  ega_colour_display.ega_switches = 0x07;
  pc::MachineConfig ega_mono_display = WithAdapter(AdapterKind::kEga);
  ega_mono_display.ega_switches = 0x0B;
  // Where the font changes the row count, it is the number of whole 8-line characters in the scan
  // lines: 400 / 8 = 50, and 350 / 8 = 43 with 6 lines left over.
  const Case cases[] = {
      {"VGA", WithAdapter(AdapterKind::kVga), std::nullopt, 3, 50, 49},
      {"VGA at 350 lines", WithAdapter(AdapterKind::kVga), 350, 3, 43, 42},
      {"VGA at 200 lines", WithAdapter(AdapterKind::kVga), 200, 3, 25, 24},
      {"VGA in mode 7", WithAdapter(AdapterKind::kVga), 350, 7, 43, 42},
      {"EGA", WithAdapter(AdapterKind::kEga), std::nullopt, 3, 43, 42},
      {"EGA on a plain colour display", ega_colour_display, std::nullopt, 3, 25, 24},
      {"EGA on a monochrome display", ega_mono_display, std::nullopt, 7, 43, 42},
      {"MCGA", WithAdapter(AdapterKind::kMcga), std::nullopt, 3, 25, 24},
      {"CGA", WithAdapter(AdapterKind::kCga), std::nullopt, 3, 25, 0},
      {"MDA", WithAdapter(AdapterKind::kMda), std::nullopt, 7, 25, 0},
      {"Hercules", WithAdapter(AdapterKind::kHercules), std::nullopt, 7, 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawMachine m(c.config);
    pc::VideoBios& video = m.machine().video();
    // The choice of scan lines takes effect at the next mode set, and a mode set brings back 25
    // rows, so the order has to be select, set the mode, load the font.
    if (c.scan_lines) {
      EXPECT_TRUE(video.SelectScanLines(*c.scan_lines));
    }
    video.SetMode(c.mode);
    video.LoadFont8x8();
    EXPECT_EQ(m.machine().ScreenRows(), c.rows);
    EXPECT_EQ(m.Bda(bda::kRowsMinusOne), c.rows_byte);
    EXPECT_EQ(m.machine().Snapshot().rows, c.rows);
    // A mode set is back at 25 rows.
    video.SetMode(c.mode);
    EXPECT_EQ(m.machine().ScreenRows(), 25);
    EXPECT_EQ(m.Bda(bda::kRowsMinusOne), c.rows_byte == 0 ? 0 : 24);
  }
}

TEST(VideoBiosTest, OnlyVgaSelectsScanLines) {
  RawMachine vga;
  EXPECT_TRUE(vga.machine().video().SelectScanLines(400));
  EXPECT_FALSE(vga.machine().video().SelectScanLines(480));
  for (const AdapterKind adapter : {AdapterKind::kEga, AdapterKind::kMcga, AdapterKind::kCga}) {
    RawMachine m(WithAdapter(adapter));
    EXPECT_FALSE(m.machine().video().SelectScanLines(350));
  }
}

TEST(VideoBiosTest, ModeSetClearsTheScreenAndHomesTheCursor) {
  RawMachine m;
  pc::VideoBios& video = m.machine().video();
  // Row 49, column 79, at offset 7998. It lies beyond the 4000 bytes of a 25-row screen, so
  // finding 0x0720 there shows that the clearing goes further than the visible rows.
  m.machine().memory().WriteWord(pc::kColourVideoSegment, 49 * 160 + 158, 0x1E41);
  video.SetCursorPosition(10, 20);
  video.SetCursorShape(0x20, 0x00);
  video.SetMode(3);
  EXPECT_EQ(m.machine().memory().ReadWord(pc::kColourVideoSegment, 49 * 160 + 158), 0x0720);
  const pc::VideoBios::CursorInfo cursor = video.CursorPosition();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.end_line, 7);
  const pc::VideoBios::ModeInfo info = video.CurrentMode();
  EXPECT_EQ(info.mode, 3);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.page, 0);
}

TEST(VideoBiosTest, ModeSevenUsesTheMonochromeSegment) {
  RawMachine m;
  pc::VideoBios& video = m.machine().video();
  video.SetMode(7);
  // Bits 4 and 5 of the equipment word tell the display: 0x30 for monochrome, 0x20 for colour with
  // 80 columns.
  EXPECT_EQ(m.BdaWord(bda::kEquipmentWord) & 0x30, 0x30);
  EXPECT_EQ(m.BdaWord(bda::kCrtBasePort), 0x3B4);
  Print(video, "mono");
  EXPECT_EQ(m.machine().memory().Read(pc::kMonochromeVideoSegment, 0), 'm');
  EXPECT_EQ(m.machine().memory().Read(pc::kColourVideoSegment, 0), ' ');
  EXPECT_EQ(Row(m.machine().Snapshot(), 0), "mono");
  video.SetMode(3);
  EXPECT_EQ(m.BdaWord(bda::kEquipmentWord) & 0x30, 0x20);
  EXPECT_EQ(Row(m.machine().Snapshot(), 0), "");
}

TEST(VideoBiosTest, AdaptersTakeOnlyTheirOwnModes) {
  RawMachine mda(WithAdapter(AdapterKind::kMda));
  mda.machine().video().SetMode(3);
  EXPECT_EQ(mda.machine().video().CurrentMode().mode, 7);
  EXPECT_EQ(mda.BdaWord(bda::kEquipmentWord) & 0x30, 0x30);

  RawMachine cga(WithAdapter(AdapterKind::kCga));
  Print(cga.machine().video(), "kept");
  // A refused mode set must not clear the screen either, which is why text is printed first.
  cga.machine().video().SetMode(7);
  EXPECT_EQ(cga.machine().video().CurrentMode().mode, 3);
  EXPECT_EQ(Row(cga.machine().Snapshot(), 0), "kept");
  cga.machine().video().SetMode(2);
  EXPECT_EQ(cga.machine().video().CurrentMode().mode, 2);
}

TEST(VideoBiosTest, DisplayCombinationAndEgaInformationPerAdapter) {
  struct Case {
    const char* name;
    AdapterKind adapter;
    uint8_t mode;
    std::optional<uint8_t> active_display;
    uint8_t ega_bh, ega_bl, ega_cl;
  };
  const Case cases[] = {
      {"VGA colour", AdapterKind::kVga, 3, 0x08, 0, 0x10, 0},
      {"VGA mono", AdapterKind::kVga, 7, 0x07, 0, 0x10, 0},
      {"MCGA", AdapterKind::kMcga, 3, 0x0C, 0, 0x10, 0},
      {"EGA colour", AdapterKind::kEga, 3, std::nullopt, 0, 3, 0x09},
      {"EGA mono", AdapterKind::kEga, 7, std::nullopt, 1, 3, 0x09},
      {"CGA", AdapterKind::kCga, 3, std::nullopt, 0, 0x10, 0},
      {"MDA", AdapterKind::kMda, 7, std::nullopt, 0, 0x10, 0},
      {"Hercules", AdapterKind::kHerculesPlus, 7, std::nullopt, 0, 0x10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawMachine m(WithAdapter(c.adapter));
    m.machine().video().SetMode(c.mode);
    const auto codes = m.machine().video().DisplayCombination();
    ASSERT_EQ(codes.has_value(), c.active_display.has_value());
    if (codes) {
      EXPECT_EQ(codes->active, *c.active_display);
      EXPECT_EQ(codes->alternate, 0);
    }
    const pc::VideoBios::EgaRegisters ega = m.machine().video().EgaInformation();
    EXPECT_EQ(ega.bl, c.ega_bl);
    // A bl of 0x10 is the function number the BIOS call is made with, come back unchanged: there
    // is no EGA information, so bh and cl are not compared.
    if (c.ega_bl != 0x10) {
      EXPECT_EQ(ega.bh, c.ega_bh);
      EXPECT_EQ(ega.cl, c.ega_cl);
    }
  }
  pc::MachineConfig config = WithAdapter(AdapterKind::kEga);
  config.ega_switches = 0x05;
  RawMachine ega(config);
  EXPECT_EQ(ega.machine().video().EgaInformation().cl, 0x05);
}

TEST(VideoBiosTest, TeletypeHandlesControlCharactersAndWraps) {
  RawMachine m;
  pc::VideoBios& video = m.machine().video();
  // The backspace steps back onto c and X overwrites it, then the carriage return lets Z overwrite
  // a, so row 0 reads ZbX. The bell sounds without moving the cursor, which stays at column 4 of
  // row 1.
  Print(video, "abc\bX\rZ\r\nnext\a");
  EXPECT_EQ(m.terminal().beeps, 1);
  pc::Frame frame = m.machine().Snapshot();
  EXPECT_EQ(Row(frame, 0), "ZbX");
  EXPECT_EQ(Row(frame, 1), "next");
  EXPECT_EQ(frame.cursor_row, 1);
  EXPECT_EQ(frame.cursor_column, 4);

  video.SetCursorPosition(2, 78);
  Print(video, "wrap");
  frame = m.machine().Snapshot();
  EXPECT_EQ(Row(frame, 2), std::string(78, ' ') + "wr");
  EXPECT_EQ(Row(frame, 3), "ap");
  EXPECT_EQ(frame.cursor_row, 3);
  EXPECT_EQ(frame.cursor_column, 2);
}

TEST(VideoBiosTest, TeletypeScrollsTheWholeScreenKeepingTheAttribute) {
  RawMachine m;
  pc::VideoBios& video = m.machine().video();
  Print(video, "top");
  // A line count of 0 blanks the whole window instead of moving it.
  video.ScrollUp(0, 0x1E, 24, 0, 24, 79);  // the bottom row in yellow on blue
  video.SetCursorPosition(24, 0);
  // The line feed on the bottom row scrolls the screen: "bottom" rises to row 23, "top" is pushed
  // off, and the new row takes over attribute 0x1E rather than 0x07.
  Print(video, "bottom\r\n");
  const pc::Frame frame = m.machine().Snapshot();
  EXPECT_EQ(Row(frame, 0), "");
  EXPECT_EQ(Row(frame, 23), "bottom");
  EXPECT_EQ(frame.At(23, 0).attribute, 0x1E);
  EXPECT_EQ(frame.At(24, 0), (pc::Cell{' ', 0x1E}));
  EXPECT_EQ(frame.cursor_row, 24);
  EXPECT_EQ(frame.cursor_column, 0);
}

TEST(VideoBiosTest, ScrollUpMovesOnlyTheWindow) {
  RawMachine m;
  pc::VideoBios& video = m.machine().video();
  for (const char* line : {"0123456789\r\n", "abcdefghij\r\n", "ABCDEFGHIJ\r\n"})
    Print(video, line);
  // The arguments are lines, attribute, top, left, bottom and right. Columns 2 to 5 of rows 0 to 2
  // move up, so row 0 takes cdef from row 1. The freed cells of row 2 become blanks in 0x70, while
  // column 6 keeps its attribute.
  video.ScrollUp(1, 0x70, 0, 2, 2, 5);
  const pc::Frame frame = m.machine().Snapshot();
  EXPECT_EQ(Row(frame, 0), "01cdef6789");
  EXPECT_EQ(Row(frame, 1), "abCDEFghij");
  EXPECT_EQ(Row(frame, 2), "AB    GHIJ");
  EXPECT_EQ(frame.At(2, 2).attribute, 0x70);
  EXPECT_EQ(frame.At(2, 6).attribute, 0x07);
}

TEST(VideoBiosTest, SnapshotShowsTheCursorShape) {
  struct Case {
    uint8_t mode, start, end;
    bool visible, large;
  };
  const Case cases[] = {
      {3, 6, 7, true, false},     {3, 0, 7, true, true},      {3, 4, 7, true, true},
      {3, 0x20, 0, false, false}, {3, 0x26, 7, false, false}, {7, 11, 12, true, false},
      {7, 0, 13, true, true},     {7, 7, 13, true, true},     {3, 0, 15, true, true},
  };
  RawMachine m;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.mode} << " " << int{c.start} << "-" << int{c.end});
    m.machine().video().SetMode(c.mode);
    m.machine().video().SetCursorShape(c.start, c.end);
    const pc::Frame frame = m.machine().Snapshot();
    EXPECT_EQ(frame.cursor_visible, c.visible);
    if (c.visible) {
      EXPECT_EQ(frame.cursor_large, c.large);
    }
  }
}

TEST(VideoBiosTest, SnapshotCarriesTheDosTimeAndDeliversNothing) {
  RawMachine m;
  EXPECT_EQ(m.machine().Snapshot().dos_time, m.machine().kernel().Now());
  const uint32_t ticks = m.machine().memory().ReadDword(bda::kSegment, bda::kTickCount);
  m.clock().AdvanceTo(std::chrono::milliseconds(61'000));
  // Handed to the terminal directly, since RawMachine::Type would service the machine at once. The
  // bytes are the press and the release of one key, and the release adds nothing to the
  // type-ahead, hence one buffered key below.
  m.terminal().Type({0x1E, 0x9E});
  const pc::Frame frame = m.machine().Snapshot();
  // The clock starts at 9:05:33, so 61 seconds later it is 9:06:34.
  EXPECT_EQ(frame.dos_time.minute, 6);
  EXPECT_EQ(frame.dos_time.second, 34);
  // Taking the picture is not a service: the tick and the key wait for the next one.
  EXPECT_EQ(m.machine().memory().ReadDword(bda::kSegment, bda::kTickCount), ticks);
  EXPECT_TRUE(m.BufferedKeys().empty());
  m.machine().ServiceInterrupts();
  EXPECT_EQ(m.BufferedKeys().size(), 1u);
}

}  // namespace
}  // namespace quillbex::testing
