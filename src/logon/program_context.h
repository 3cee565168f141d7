#pragma once

// What every step of the logon works with: the machine, the console, the file operations and
// services, and the shared state.

#include "console/console.h"
#include "dos/error_numbers.h"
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

  // FileExists and DirectoryExists as tests: only their -1 is yes, and only "no such entry" is
  // no (FileExists: or an entry that cannot be opened for reading). A test that could not be made
  // ends the run with its error: taken as "not there", a flaky disk would send the steps to another
  // file or directory, away from the access list.
  bool FileExists(const Text& name) {
    return AnswerOf(file_services.FileExists(dos::PathArgument(name)));
  }
  // A directory is missing only when a second test says so too: a missing data directory
  // hands its choice to whoever is at the keyboard, so one host call that wrongly said "no
  // such entry" (a stale share) must not be enough.
  bool IsDirectory(const Text& path) {
    const dos::PathArgument argument(path);
    return AnswerOf(file_services.DirectoryExists(argument)) ||
           AnswerOf(file_services.DirectoryExists(argument));
  }

 private:
  static bool AnswerOf(int16_t status) {
    if (dos::IsYes(status)) return true;
    const auto error = static_cast<pc::DosError>(static_cast<uint16_t>(status));
    if (status == dos::kNo || pc::SaysNoSuchEntry(error)) return false;
    dos::RaiseFor(error);
  }
};

}  // namespace quillbex::logon
