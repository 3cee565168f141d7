#pragma once

// Whole runs of the logon on a scripted machine, and the data files they find on drive C:.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/file_services.h"
#include "dos/files.h"
#include "logon/program_context.h"
#include "support/test_machine.h"

namespace quillbex::logon::testing {

using quillbex::testing::TestMachine;
using quillbex::testing::TestMachineOptions;

// How a run ended: the exit status, or the key script used up while the program waited or
// idled.
struct RunOutcome {
  std::optional<int> status;
  bool script_used_up = false;
};

RunOutcome RunLogon(TestMachine& machine);

// The bytes of a protected file: each line protected and followed by CR LF.
std::string ProtectedFile(const std::vector<std::string>& lines);
std::string Protected(const std::string& line);  // one protected line, without CR LF

// A line that the protected-line reader reports as corrupt.
inline const std::string kCorruptLine = "\xFE";

// A program file whose settings block holds these values.
std::string ProgramFile(uint8_t max_first, uint8_t max_last, uint8_t min_month = 0,
                        uint8_t min_day = 0, int16_t min_year = 0);

// DOS attributes of a file on drive C: (nullopt when none were ever stored).
std::optional<uint8_t> Attributes(const TestMachine& machine, const std::string& relative);
void SetAttributes(const TestMachine& machine, const std::string& relative, uint8_t attributes);

// Options of the usual run: \LOGDATA present (no LOGDIR, no \LOGDIR.DAT), QUILLBEX.EXE in the
// root with name limits 15 and 15, and the given keys.
TestMachineOptions Options(const std::string& keys);
// Makes the usual drive: the \LOGDATA directory and the program file.
void PrepareDrive(const TestMachine& machine, uint8_t max_first = 15, uint8_t max_last = 15);

// One step run on its own over `machine`: an installed console, the file operations and
// services, and a shared state of the step's test's choosing.
class StepRig {
 public:
  explicit StepRig(TestMachine& machine);
  ~StepRig();
  StepRig(const StepRig&) = delete;
  StepRig& operator=(const StepRig&) = delete;

  pc::Machine& machine;
  console::Console console;
  dos::Files files;
  dos::FileServices services;
  SharedState state;
  pc::NoSystemLog system_log;
  ProgramContext context{machine, console, files, services, state, system_log};
};

// The screen as the logon left it, row by row: the screen just before the closing title window
// (or the last screen when the run ended otherwise).
std::vector<std::string> LogonScreen(TestMachine& machine);
std::string LogonRow(TestMachine& machine, int row);  // from 1
// The rows of LogonScreen that hold any text.
std::vector<std::string> ScreenLines(TestMachine& machine);

// The screens of the transcript, one for each wait that began (kind "pause", "key", "idle").
struct WaitScreen {
  std::string kind;
  std::vector<std::string> rows;  // from row 1, trailing blanks removed
  std::string Row(int row) const {
    return row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
  }
};
std::vector<WaitScreen> WaitScreens(const TestMachine& machine);
// Whether some screen of the transcript shows `text` at row `row`, from column `column` on.
// (Keys behind "<wait 1>" make the program wait for them, so that the transcript shows the
// screen of the question they answer.)
bool ShownAt(const TestMachine& machine, int row, int column, const std::string& text);

}  // namespace quillbex::logon::testing
