/*
 * Runs the whole logon program on a test machine and gives the tests what they need around it:
 * files built byte for byte beforehand, and the screen and transcript cut into rows afterwards. A
 * test prepares the drive first, adds or replaces files, calls RunLogon once the drive is ready,
 * and then reads the results. Rows and columns are counted from 1.
 */
#include "logon_fixture.h"

#include <sstream>

#include "host/screen_text.h"
#include "logon/program.h"
#include "pc/kernel/host_attributes.h"
#include "protect/protected_line.h"

namespace quillbex::logon::testing {

// A script that runs out of keys while the program still wants one ends the run by exception. That
// is an outcome to test, so it is recorded here and status keeps its initial value; other
// exceptions pass through to the test.
RunOutcome RunLogon(TestMachine& machine) {
  RunOutcome outcome;
  try {
    outcome.status = RunProgram(machine.machine());
  } catch (const pc::ScriptExhausted&) {
    outcome.script_used_up = true;
  }
  return outcome;
}

std::string Protected(const std::string& line) { return protect::ProtectLine(line); }

// Each line is protected by itself and the CR LF is added in the clear. An empty list gives an
// empty file.
std::string ProtectedFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += Protected(line) + "\r\n";
  return bytes;
}

std::string ProgramFile(uint8_t max_first, uint8_t max_last, uint8_t min_month, uint8_t min_day,
                        int16_t min_year) {
  std::string bytes(600, '\0');
  bytes[204] = static_cast<char>(max_first);
  bytes[209] = static_cast<char>(max_last);
  bytes[447] = static_cast<char>(min_month);
  bytes[463] = static_cast<char>(min_day);
  // The year is stored low byte first: 1970 is 0x07B2, so 0xB2 goes to 479 and 0x07 to 480.
  const auto year = static_cast<uint16_t>(min_year);
  bytes[479] = static_cast<char>(year & 0xFF);
  bytes[480] = static_cast<char>(year >> 8);
  return bytes;
}

std::optional<uint8_t> Attributes(const TestMachine& machine, const std::string& relative) {
  return pc::ReadHostAttributes(machine.drive_c().path() / relative);
}

void SetAttributes(const TestMachine& machine, const std::string& relative, uint8_t attributes) {
  pc::WriteHostAttributes(machine.drive_c().path() / relative, attributes);
}

TestMachineOptions Options(const std::string& keys) {
  TestMachineOptions options;
  options.keys = keys;
  return options;
}

// This replaces QUILLBEX.EXE, so a test that needs another earliest date must write its own copy
// after this call.
void PrepareDrive(const TestMachine& machine, uint8_t max_first, uint8_t max_last) {
  std::filesystem::create_directories(machine.drive_c().path() / "LOGDATA");
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(max_first, max_last));
}

// The other members are built from the member machine, which therefore has to be declared before
// them.
StepRig::StepRig(TestMachine& test_machine)
    : machine(test_machine.machine()), console(machine), files(machine), services(machine) {
  console.Install();
}

StepRig::~StepRig() { console.Uninstall(); }

// The frame kept from before the closing title is preferred; without one, the current screen is
// used.
std::vector<std::string> LogonScreen(TestMachine& machine) {
  const std::optional<pc::Frame> before = machine.ScreenBeforeClosingTitle();
  std::istringstream screen(before ? host::ScreenText(*before) : machine.Screen());
  std::vector<std::string> rows;
  for (std::string line; std::getline(screen, line);) rows.push_back(line);
  return rows;
}

// A row past the end reads as empty, so a test can compare it without checking the count; row must
// be at least 1.
std::string LogonRow(TestMachine& machine, int row) {
  const std::vector<std::string> rows = LogonScreen(machine);
  return row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row) - 1] : "";
}

// Blank rows are dropped, so an index here is not a screen row.
std::vector<std::string> ScreenLines(TestMachine& machine) {
  std::vector<std::string> lines;
  for (const std::string& line : LogonScreen(machine)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<WaitScreen> WaitScreens(const TestMachine& machine) {
  std::vector<WaitScreen> screens;
  std::istringstream transcript(machine.transcript());
  for (std::string line; std::getline(transcript, line);) {
    if (line.rfind("=== ", 0) == 0) {
      // The screen's name runs from after the marker to the next space, or to the end of the line
      // if there is none. Lines before the first marker belong to no screen and are skipped.
      screens.push_back({line.substr(4, line.find(' ', 4) - 4), {}});
    } else if (!screens.empty()) {
      screens.back().rows.push_back(line);
    }
  }
  return screens;
}

bool ShownAt(const TestMachine& machine, int row, int column, const std::string& text) {
  for (const WaitScreen& screen : WaitScreens(machine)) {
    const std::string line = screen.Row(row);
    // compare throws when its start lies beyond the end of the line, so short lines are ruled out
    // first. Column 5 needs at least 4 characters.
    if (line.size() >= static_cast<size_t>(column) - 1 &&
        line.compare(static_cast<size_t>(column) - 1, text.size(), text) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace quillbex::logon::testing
