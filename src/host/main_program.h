#pragma once

// The program on the host: reads the command line, sets up the emulated PC with its drives,
// runs the logon recorder on it in the real terminal or headless (--keys), and ends with the
// exit status: RunProgram's (0 normal end, 1 fatal error report), 2 for a usage or set-up
// error, 3 when a key script is used up while the program waits, 128 + N after signal N, 70
// when something inside failed unexpectedly. However the run ends, the terminal's Finish gets
// the last screen (the program itself does not call it).

namespace quillbex::host {

inline constexpr int kScriptUsedUpExitStatus = 3;
inline constexpr int kInternalErrorExitStatus = 70;

int Main(int argc, char** argv);

}  // namespace quillbex::host
