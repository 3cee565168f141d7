#pragma once

// What every step of the logon works with: the machine, the console, the file operations and
// services, and the shared state.

#include "console/console.h"
#include "dos/file_services.h"
#include "dos/files.h"
#include "logon/shared_state.h"
#include "pc/machine.h"
#include "pc/peripherals.h"

namespace quillbex::logon {

// The file numbers the steps open their files under. A step that works with one file at a time
// has it as file 1, but for the clock-card step, which reads its setting as file 2; only the
// log step keeps two files open together.
inline constexpr int kReadFile = 1;
inline constexpr int kCardFile = 2;       // CLOCKCAL.CRD
inline constexpr int kHiddenLogFile = 2;  // LOG.ON
inline constexpr int kPlainLogFile = 3;   // LOGONS.LOG

struct ProgramContext {
  pc::Machine& machine;
  console::Console& console;
  dos::Files& files;
  dos::FileServices& file_services;
  SharedState& state;
  pc::SystemLog& system_log;

  void UseColours(const ColourPair& pair) { console.SetColours(pair.foreground, pair.background); }

  // FileExists and DirectoryExists as tests: only their -1 is yes.
  bool FileExists(const Text& name) {
    return dos::IsYes(file_services.FileExists(dos::PathArgument(name)));
  }
  bool IsDirectory(const Text& path) {
    return dos::IsYes(file_services.DirectoryExists(dos::PathArgument(path)));
  }
};

}  // namespace quillbex::logon
