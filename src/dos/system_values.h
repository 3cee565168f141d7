#pragma once

// Commands, the environment, the command line, the system date and time, and the numeric
// value of a text. Failures raise console::RuntimeError (error 5 for a bad argument).

#include <cstdint>

#include "console/console.h"
#include "console/text.h"
#include "pc/machine.h"

namespace quillbex::dos {

using console::Text;

// Runs "/C command" through the command processor named by COMSPEC (else \COMMAND.COM), with
// the console's keyboard and timer hooks taken out meanwhile. Over 124 bytes is error 5.
void RunCommand(console::Console& console, const Text& command);

// The value of the environment entry that starts with exactly `name` and "="; empty when none.
// An empty name or one holding a blank or "=" is error 5.
Text EnvValue(pc::Machine& machine, const Text& name);

// The command line after the program name: leading blanks removed, a-z made A-Z.
Text CommandTail(pc::Machine& machine);

Text SystemDate(pc::Machine& machine);                       // mm-dd-yyyy
void SetSystemDate(pc::Machine& machine, const Text& date);  // m-d-y forms; refused is error 5
// As SetSystemDate, but a date of the wrong form or one DOS refuses gives false and changes
// nothing.
bool TrySetSystemDate(pc::Machine& machine, const Text& date);
Text SystemTime(pc::Machine& machine);  // hh:mm:ss, never hour 24
// The DOS time at hour:minute:second and 0 hundredths; a time DOS refuses is error 5.
void SetSystemTime(pc::Machine& machine, int16_t hour, int16_t minute, int16_t second);

// Blanks, tabs, LF and CR ignored; sign, digits, point, exponent (E or D); &H and &O forms.
double NumberValue(const Text& text);

}  // namespace quillbex::dos
