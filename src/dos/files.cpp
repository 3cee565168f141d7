#include "dos/files.h"

#include <string>
#include <vector>

#include "console/runtime_error.h"
#include "dos/error_numbers.h"
#include "dos/files_state.h"
#include "protect/byte_span.h"

namespace quillbex::dos {
namespace {

using console::Raise;
using pc::DosError;
using pc::OpenAccess;
namespace err = console::err;

// The bytes DOS is given as a file name: those before a NUL, as a NUL ends the name.
std::string_view DosName(const Text& name) {
  const std::string_view bytes = name.View();
  return bytes.substr(0, bytes.find('\0'));
}

// Opens with each access in turn while the file refuses it; a missing file is created. The
// create makes only a new file: a file that is there after all (its lookup failed, or it was
// made meanwhile) is reported, never emptied.
pc::DosKernel::Handle OpenOrCreate(pc::DosKernel& dos, std::string_view name,
                                   std::initializer_list<OpenAccess> accesses) {
  DosError refusal = DosError::kAccessDenied;
  for (const OpenAccess access : accesses) {
    const auto opened = dos.Open(name, access);
    if (opened.ok()) return *opened;
    if (opened.error() == DosError::kFileNotFound) {
      const auto created = dos.CreateNew(name, 0);
      if (!created.ok()) RaiseFor(created.error());
      return *created;
    }
    if (opened.error() != DosError::kAccessDenied) RaiseFor(opened.error());
    refusal = opened.error();
  }
  RaiseFor(refusal);
}

}  // namespace

void WriteAll(pc::DosKernel& dos, pc::DosKernel::Handle handle, std::string_view bytes) {
  const auto written = dos.Write(handle, protect::ByteSpan(bytes));
  if (!written.ok()) RaiseFor(written.error());
  // DOS reports a full disk as a successful write of fewer bytes, so the count has to be compared
  // as well.
  if (*written < bytes.size()) Raise(err::kDiskFull);
}

OpenFileEntry& Files::State::Open(int number, std::initializer_list<FileMode> allowed) {
  // The range test comes first, since it guards the index into the table.
  if (number < 1 || number > kMaxFileNumber || !files[number]) Raise(err::kBadFileNumber);
  OpenFileEntry& entry = *files[number];
  for (const FileMode mode : allowed) {
    if (entry.mode == mode) return entry;
  }
  Raise(err::kBadFileMode);
}

Files::Files(pc::Machine& machine) : machine_(machine), state_(std::make_unique<State>()) {}

Files::~Files() {
  for (auto& file : state_->files) {
    if (!file) continue;
    // An exception leaving a destructor would terminate the program, and the remaining files would
    // not be closed.
    try {
      machine_.kernel().Close(file->handle);
    } catch (...) {
      // The program is ending; a file that cannot be closed is left to the system.
    }
  }
}

void Files::OpenFile(const Text& name, int number, FileMode mode) {
  if (number < 1 || number > kMaxFileNumber) Raise(err::kBadFileNumber);
  if (state_->files[number]) Raise(err::kFileAlreadyOpen);
  pc::DosKernel& dos = machine_.kernel();
  const std::string_view dos_name = DosName(name);

  // The entry is built aside and stored only at the end, so a refused open leaves the file number
  // free.
  OpenFileEntry entry;
  entry.mode = mode;
  switch (mode) {
    case FileMode::kInput:
    case FileMode::kProtectedInput: {
      const auto opened = dos.Open(dos_name, OpenAccess::kRead);
      if (!opened.ok()) RaiseFor(opened.error());
      entry.handle = *opened;
      break;
    }
    case FileMode::kAppend:
    case FileMode::kAppendAtEnd: {
      AppendStart start;
      // The start record is filled during the opening and kept with the entry, as taking back the
      // appends depends on it.
      entry.handle = OpenForAppending(dos, dos_name, mode, start);
      entry.append = std::move(start);
      break;
    }
    case FileMode::kBinary:
      entry.handle = OpenOrCreate(dos, dos_name,
                                  {OpenAccess::kReadWrite, OpenAccess::kWrite, OpenAccess::kRead});
      break;
  }
  entry.host_path = dos.HostPath(dos_name);
  state_->files[number] = std::move(entry);
}

void Files::CloseAllFiles() {
  // Every file is closed even when one fails; the first failure is remembered and raised after the
  // loop.
  DosError failure = DosError::kNone;
  for (auto& file : state_->files) {
    if (!file) continue;
    const auto status = machine_.kernel().Close(file->handle);
    if (!status.ok() && failure == DosError::kNone) failure = status.error();
    // The entry goes even when its close failed, so the number can be used again.
    file.reset();
  }
  if (failure != DosError::kNone) RaiseFor(failure);
}

void Files::WriteFileLine(int number, const Text& text) {
  const OpenFileEntry& file = state_->Open(number, {FileMode::kAppend, FileMode::kAppendAtEnd});
  WriteAll(machine_.kernel(), file.handle, text.Bytes() + "\r\n");
}

void Files::SeekFile(int number, int32_t position) {
  const OpenFileEntry& file = state_->Open(number, {FileMode::kBinary});
  if (position < 1) Raise(err::kIllegalCall);
  // Positions count from 1 but DOS offsets from 0: position 1 seeks to offset 0.
  const auto moved = machine_.kernel().Seek(file.handle, position - 1, pc::SeekOrigin::kStart);
  if (!moved.ok()) RaiseFor(moved.error());
}

Text Files::ReadFileBytes(int number, int count) {
  const OpenFileEntry& file = state_->Open(number, {FileMode::kBinary});
  if (count < 0 || count > Text::kMaxLength) Raise(err::kIllegalCall);
  std::string bytes(static_cast<size_t>(count), '\0');
  size_t filled = 0;
  // One read may give fewer bytes than asked for, so reading goes on until the count is reached. A
  // read of zero bytes means the end of the file, which raises even if part of the bytes was
  // already there. A count of 0 reads nothing and gives an empty text.
  while (filled < bytes.size()) {
    const auto read = machine_.kernel().Read(file.handle, protect::ByteSpan(bytes).subspan(filled));
    if (!read.ok()) RaiseFor(read.error());
    if (*read == 0) Raise(err::kInputPastEnd);
    filled += *read;
  }
  return Text(bytes);
}

int16_t Files::ReadFileInteger(int number) {
  const Text bytes = ReadFileBytes(number, 2);
  // The bytes 34 12 (hex) give 0x1234, or 4660; FF FF gives -1 through the cast to a signed type.
  return static_cast<int16_t>(bytes.At(0) | bytes.At(1) << 8);
}

}  // namespace quillbex::dos
