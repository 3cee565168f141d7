// Reading input files: text lines, protected lines and the end test.

#include <string>

#include "console/runtime_error.h"
#include "dos/error_numbers.h"
#include "dos/files.h"
#include "dos/files_state.h"

namespace quillbex::dos {
namespace {

namespace err = console::err;

constexpr int kPhysicalEnd = -1;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndMark = 0x1A;
constexpr size_t kChunk = 512;

// Byte-wise access to an input file through a read-ahead buffer.
class Reader {
 public:
  Reader(pc::DosKernel& dos, OpenFileEntry& file) : dos_(dos), file_(file) {}

  // The byte `ahead` places after the next one, or kPhysicalEnd.
  int Peek(size_t ahead = 0) {
    while (file_.ahead.size() - file_.next <= ahead && !file_.physical_end) Fill();
    if (file_.ahead.size() - file_.next <= ahead) return kPhysicalEnd;
    return file_.ahead[file_.next + ahead];
  }
  void Skip() { ++file_.next; }

  // A protected file's data ends at the physical end; a 0x1A as the very last byte is no data.
  bool ProtectedDataLeft() {
    const int next = Peek();
    return next != kPhysicalEnd && !(next == kEndMark && Peek(1) == kPhysicalEnd);
  }
  bool TextDataLeft() {
    const int next = Peek();
    return next != kPhysicalEnd && next != kEndMark;
  }

 private:
  void Fill() {
    file_.ahead.erase(file_.ahead.begin(), file_.ahead.begin() + static_cast<long>(file_.next));
    file_.next = 0;
    const size_t kept = file_.ahead.size();
    file_.ahead.resize(kept + kChunk);
    const auto read = dos_.Read(file_.handle, {file_.ahead.data() + kept, kChunk});
    file_.ahead.resize(kept + (read.ok() ? *read : 0));
    if (!read.ok()) RaiseFor(read.error());
    if (*read == 0) file_.physical_end = true;
  }

  pc::DosKernel& dos_;
  OpenFileEntry& file_;
};

}  // namespace

Text Files::ReadFileLine(int number) {
  Reader reader(machine_.dos(), state_->Open(number, {FileMode::kInput}));
  if (!reader.TextDataLeft()) console::Raise(err::kInputPastEnd);
  std::string line;
  // A 0x1A is not taken: it stays the file's end for the next read.
  while (reader.TextDataLeft()) {
    const auto byte = static_cast<uint8_t>(reader.Peek());
    reader.Skip();
    if (byte == kCarriageReturn) {
      if (reader.Peek() == kLineFeed) reader.Skip();
      break;
    }
    if (byte != 0) line.push_back(static_cast<char>(byte));
  }
  return Text(line);
}

Text Files::ReadProtectedLine(int number) {
  Reader reader(machine_.dos(), state_->Open(number, {FileMode::kProtectedInput}));
  if (!reader.ProtectedDataLeft()) console::Raise(err::kInputPastEnd);
  std::string line;
  while (reader.ProtectedDataLeft()) {
    const auto byte = static_cast<uint8_t>(reader.Peek());
    if (byte == kCarriageReturn && reader.Peek(1) == kLineFeed) {
      reader.Skip();
      reader.Skip();
      return Text(line);
    }
    reader.Skip();
    line.push_back(static_cast<char>(byte));
  }
  if (reader.Peek() == kEndMark) reader.Skip();  // the dropped final mark
  return Text(line);
}

int16_t Files::AtFileEnd(int number) {
  OpenFileEntry& file = state_->Open(number, {FileMode::kInput, FileMode::kProtectedInput});
  Reader reader(machine_.dos(), file);
  const bool data_left =
      file.mode == FileMode::kProtectedInput ? reader.ProtectedDataLeft() : reader.TextDataLeft();
  return data_left ? int16_t{0} : int16_t{-1};
}

}  // namespace quillbex::dos
