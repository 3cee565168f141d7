// Reading input files: text lines, protected lines and the end test.

#include <algorithm>
#include <cstring>
#include <string>

#include "console/runtime_error.h"
#include "dos/error_numbers.h"
#include "dos/files.h"
#include "dos/files_state.h"
#include "protect/byte_span.h"

namespace quillbex::dos {
namespace {

namespace err = console::err;

constexpr int kPhysicalEnd = -1;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndMark = 0x1A;
// Taken from DOS at a time: a few reads cover a long access list.
constexpr size_t kChunk = 32768;
constexpr size_t kMaxLine = static_cast<size_t>(Text::kMaxLength);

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

  // The bytes taken from DOS and not yet given out.
  std::string_view Buffered() const { return protect::CharView(file_.ahead).substr(file_.next); }
  void SkipBuffered(size_t count) { file_.next += count; }
  bool AtPhysicalEnd() const { return file_.physical_end; }
  void TakeMore() { Fill(); }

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
  Reader reader(machine_.kernel(), state_->Open(number, {FileMode::kInput}));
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
    if (byte == 0) continue;
    // Longer than any text: refused at once, without holding or reading the rest of the line.
    if (line.size() == kMaxLine) console::Raise(err::kIllegalCall);
    line.push_back(static_cast<char>(byte));
  }
  return Text(line);
}

std::optional<std::string_view> Files::NextProtectedLine(int number) {
  OpenFileEntry& file = state_->Open(number, {FileMode::kProtectedInput});
  Reader reader(machine_.kernel(), file);
  // Most lines stand whole in the read-ahead, with bytes after them: the end test can wait.
  if (const std::string_view ahead = reader.Buffered(); ahead.size() > 1) {
    const void* found = std::memchr(ahead.data() + 1, kLineFeed, ahead.size() - 1);
    if (found != nullptr) {
      const auto at = static_cast<size_t>(static_cast<const char*>(found) - ahead.data());
      if (static_cast<uint8_t>(ahead[at - 1]) == kCarriageReturn && at - 1 <= kMaxLine) {
        reader.SkipBuffered(at + 1);
        return ahead.substr(0, at - 1);
      }
    }
  }
  if (!reader.ProtectedDataLeft()) return std::nullopt;
  // A line ends at the first LF right after a CR; `searched` bytes hold no such LF, and a CR as
  // the last of them may still meet its LF in the next chunk.
  size_t searched = 0;
  for (;;) {
    const std::string_view ahead = reader.Buffered();
    for (size_t at = std::max<size_t>(searched, 1); at < ahead.size(); ++at) {
      const void* found = std::memchr(ahead.data() + at, kLineFeed, ahead.size() - at);
      if (found == nullptr) break;
      at = static_cast<size_t>(static_cast<const char*>(found) - ahead.data());
      if (static_cast<uint8_t>(ahead[at - 1]) != kCarriageReturn) continue;
      if (at - 1 > kMaxLine) console::Raise(err::kIllegalCall);  // longer than any text
      reader.SkipBuffered(at + 1);
      return ahead.substr(0, at - 1);
    }
    searched = ahead.size();
    // Give up on a line longer than any text before holding more of it.
    if (searched > kMaxLine + 1) console::Raise(err::kIllegalCall);
    if (reader.AtPhysicalEnd()) {
      std::string_view line = ahead;
      if (static_cast<uint8_t>(line.back()) == kEndMark) line.remove_suffix(1);  // no data
      if (line.size() > kMaxLine) console::Raise(err::kIllegalCall);
      reader.SkipBuffered(ahead.size());
      return line;
    }
    reader.TakeMore();
  }
}

std::string_view Files::TakeWholeProtectedLines(int number) {
  constexpr std::string_view kLineEnd = "\r\n";
  Reader reader(machine_.kernel(), state_->Open(number, {FileMode::kProtectedInput}));
  for (;;) {
    const std::string_view ahead = reader.Buffered();
    const size_t last_end = ahead.rfind(kLineEnd);
    if (last_end != std::string_view::npos) {
      // Only the first line can have begun in an earlier read, and so be too long.
      if (ahead.find(kLineEnd) > kMaxLine) console::Raise(err::kIllegalCall);
      reader.SkipBuffered(last_end + kLineEnd.size());
      return ahead.substr(0, last_end + kLineEnd.size());
    }
    if (reader.AtPhysicalEnd()) return {};
    if (ahead.size() > kMaxLine + 1) console::Raise(err::kIllegalCall);
    reader.TakeMore();
  }
}

Text Files::ReadProtectedLine(int number) {
  const std::optional<std::string_view> line = NextProtectedLine(number);
  if (!line) console::Raise(err::kInputPastEnd);
  return Text(*line);
}

int16_t Files::AtFileEnd(int number) {
  OpenFileEntry& file = state_->Open(number, {FileMode::kInput, FileMode::kProtectedInput});
  Reader reader(machine_.kernel(), file);
  const bool data_left =
      file.mode == FileMode::kProtectedInput ? reader.ProtectedDataLeft() : reader.TextDataLeft();
  return data_left ? kNo : kYes;
}

}  // namespace quillbex::dos
