// The fatal error report: what the user sees when an operation fails in a way that no step
// handles.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keyboard_control.h"

namespace quillbex::console {
namespace {

// The error numbers the report names; any other is "Unprintable error".
constexpr int kNamedErrors[] = {2,  3,  4,  5,  6,  7,  9,  10, 11, 13, 14, 16, 19, 20, 24,
                                25, 27, 39, 40, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61,
                                62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};

constexpr uint32_t kSettleTicks = 2;  // the short delay before the type-ahead is emptied

std::string ErrorLine(const RuntimeError& error) {
  std::string line;
  const int number = error.number();
  if (std::find(std::begin(kNamedErrors), std::end(kNamedErrors), number) !=
      std::end(kNamedErrors)) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", number);
    line = std::string("Error ") + digits + " occurred";
  } else {
    line = "Unprintable error";
  }
  std::string module(error.where().module.substr(0, 8));
  module.resize(8, ' ');
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", error.where().segment, error.where().offset);
  return line + " in module " + module + " at address " + address;
}

}  // namespace

int Console::FatalErrorReport(const RuntimeError& error, const std::function<void()>& close_files) {
  pc::DosKernel& dos = machine_.kernel();
  const auto output = [&dos](std::string_view text) {
    for (const char c : text) dos.DirectConsoleOutput(static_cast<uint8_t>(c));
  };

  output("\r\n");
  output(ErrorLine(error));
  output("\r\n");
  if (close_files) {
    try {
      close_files();
    } catch (const RuntimeError&) {  // NOLINT(bugprone-empty-catch): the report goes on
    }
  }
  Uninstall();
  // The access check may have held the keyboard off; the key below must be able to arrive.
  SetKeyboardEnable(machine_, kModeOn);
  output("\r\n");

  // A short fixed delay, then whatever was typed so far is thrown away, in the type-ahead or
  // still waiting in the terminal for room in it. The request is shown only after that, so
  // the key that ends the report is one typed once the person sees it.
  pc::Memory& memory = machine_.memory();
  const uint32_t start = memory.ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  for (uint32_t waited = 0; waited < kSettleTicks;
       waited = memory.ReadDword(pc::bda::kSegment, pc::bda::kTickCount) - start) {
    machine_.Halt(pc::WaitKind::kPause, kSettleTicks - waited);
  }
  machine_.DiscardTypedKeys();
  output("Hit any key to return to system");
  try {
    machine_.keyboard().ReadKey();
  } catch (const pc::ScriptExhausted&) {  // NOLINT(bugprone-empty-catch): a headless run ends
  }
  output("\r\n");
  return 1;
}

}  // namespace quillbex::console
