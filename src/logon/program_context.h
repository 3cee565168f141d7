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
