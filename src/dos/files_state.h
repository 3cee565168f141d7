#pragma once

// What Files keeps for each open file number; shared by the units that make up Files.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files.h"
#include "dos/read_ahead_bytes.h"
#include "pc/kernel/dos_kernel.h"

namespace quillbex::dos {

// An append file as it was when it was opened and locked, so that what is written to it can
// be taken back.
struct AppendStart {
  std::string dos_name;
  bool created = false;      // made by this opening and empty: taking back deletes it
  uint32_t length = 0;       // the length once opened (after a cut at an end mark)
  std::vector<uint8_t> cut;  // the bytes the opening cut off at an end mark
};

struct OpenFileEntry {
  pc::DosKernel::Handle handle = 0;
  FileMode mode = FileMode::kInput;
  std::optional<std::filesystem::path> host_path;  // to tell whether a file to delete is open
  std::optional<AppendStart> append;               // for kAppend and kAppendAtEnd

  // Read-ahead of an input file: bytes taken from DOS but not yet given out.
  ReadAheadBytes ahead;
  size_t next = 0;
  bool physical_end = false;  // DOS has nothing more to give
};

// Writes all of `bytes` at the file's position; raises as DOS refuses, or error 61 when the
// disk takes only part of them.
void WriteAll(pc::DosKernel& dos, pc::DosKernel::Handle handle, std::string_view bytes);

// Opens an append file (kAppend, kAppendAtEnd) locked, positioned for the next line, and
// records in `start` how it was; raises as OpenFile does.
pc::DosKernel::Handle OpenForAppending(pc::DosKernel& dos, std::string_view name, FileMode mode,
                                       AppendStart& start);

struct Files::State {
  std::array<std::optional<OpenFileEntry>, kMaxFileNumber + 1> files;  // [0] never used

  // The open file `number`: error 52 when the number is out of range or not open, error 54
  // when it is open in another mode than those allowed.
  OpenFileEntry& Open(int number, std::initializer_list<FileMode> allowed);
};

}  // namespace quillbex::dos
