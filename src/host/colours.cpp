#include "host/colours.h"

#include <array>
#include <cstddef>

namespace quillbex::host {
namespace {

constexpr std::array<int, 8> kCursesColours = {0, 4, 2, 6, 1, 5, 3, 7};

// How light a PC colour (0-15) looks: its luma in the adapter's palette, where each of red,
// green and blue is 2/3 on, intensity adds 1/3 to all three, and brown (6) has half its green.
int Lightness(int pc_colour) {
  const auto component = [pc_colour](int bit, int on) {
    return ((pc_colour & bit) != 0 ? on : 0) + ((pc_colour & 8) != 0 ? 0x55 : 0);
  };
  const int red = component(4, 0xAA);
  const int green = component(2, pc_colour == 6 ? 0x55 : 0xAA);
  const int blue = component(1, 0xAA);
  return 299 * red + 587 * green + 114 * blue;
}

CellLook MonochromeLook(uint8_t attribute, bool blink_enabled) {
  CellLook look;
  look.foreground = -1;
  look.background = -1;
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  const bool intense = (attribute & 0x08) != 0;
  const bool bit7 = (attribute & 0x80) != 0;
  if (background == 7 && foreground == 0) {
    look.reverse = true;
  } else if (foreground == 0 && background == 0) {
    look.invisible = true;
    return look;
  } else if (foreground == 1 && background == 0) {
    look.underline = true;
  }
  look.bold = intense;
  look.blink = bit7 && blink_enabled;
  return look;
}

}  // namespace

int CursesColour(int pc_colour) { return kCursesColours[static_cast<std::size_t>(pc_colour & 7)]; }

CellLook LookOf(uint8_t attribute, bool blink_enabled, DisplayKind display, int terminal_colours) {
  if (display == DisplayKind::kMonochrome) return MonochromeLook(attribute, blink_enabled);
  CellLook look;
  const bool intense = (attribute & 0x08) != 0;
  const bool bit7 = (attribute & 0x80) != 0;
  const bool sixteen = terminal_colours >= 16;
  if (terminal_colours < 8) {
    // No colours: what is dark on light shows reversed, the foreground's intensity counted
    // (light cyan on brown is light on dark, dark grey on light grey dark on light).
    look.foreground = look.background = -1;
    look.reverse = Lightness((attribute >> 4) & 0x07) > Lightness(attribute & 0x0F);
    look.bold = intense;
    look.blink = bit7;
    return look;
  }
  look.foreground = CursesColour(attribute & 0x07);
  look.background = CursesColour((attribute >> 4) & 0x07);
  if (intense) {
    if (sixteen) {
      look.foreground += 8;
    } else {
      look.bold = true;
    }
  }
  if (bit7) {
    if (!blink_enabled && sixteen) {
      look.background += 8;
    } else {
      look.blink = true;
    }
  }
  return look;
}

}  // namespace quillbex::host
