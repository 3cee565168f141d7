#pragma once

// Text and binary files by file number (1-255), as the steps use them. Failures raise
// console::RuntimeError with the error numbers of the console's table (53 missing file, 62
// input past end, 61 disk full, ...); critical errors end the program through the console's
// hook.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/text.h"
#include "dos/yes_no.h"
#include "pc/machine.h"

namespace quillbex::dos {

using console::Text;

enum class FileMode {
  kInput,           // read-only, line by line; a missing file is error 53
  kProtectedInput,  // as kInput, for a file of protected lines (ReadProtectedLine)
  kAppend,       // created when missing; writing starts at the end, or at a 0x1A mark in the last
                 // 128 bytes, where the file is cut
  kAppendAtEnd,  // as kAppend, for a file of protected lines, whose lines may hold 0x1A: only
                 // one that is the file's very last byte (ReadProtectedLine ignores it) is cut
  kBinary,       // read-write, falling back to write-only, then read-only; created when missing
};

class Files {
 public:
  static constexpr int kMaxFileNumber = 255;

  explicit Files(pc::Machine& machine);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // An append file (kAppend, kAppendAtEnd) is locked whole for as long as it is open (a POSIX
  // record lock: stations that share the file on a network append one after the other; a
  // lock held elsewhere for longer than the kernel waits is error 70). A missing one is
  // created, never emptied when another station makes it first.
  void OpenFile(const Text& name, int number, FileMode mode);
  void CloseAllFiles();
  // Up to CR (a LF right after it is taken too); zero bytes dropped; 0x1A or the physical end
  // ends the data. No data left is error 62.
  Text ReadFileLine(int number);
  // A protected file's line (a file opened with kProtectedInput): ends only at the two bytes CR LF
  // and keeps every other byte; a last line without CR LF counts; the physical end ends the data,
  // and a 0x1A that is the file's very last byte is dropped. No data left is error 62; a line
  // longer than a text (32767 bytes) is error 5.
  Text ReadProtectedLine(int number);
  // As ReadProtectedLine, but nothing when no data is left (where AtFileEnd gives -1), and the
  // line is a view of the file's read-ahead, valid until the next read from this file number or
  // its closing: a long list is scanned without a copy per line.
  std::optional<std::string_view> NextProtectedLine(int number);
  // The whole lines of a protected file that the read-ahead holds, at least one, each with its
  // CR LF, taken as NextProtectedLine would take them one by one (taking more from DOS when no
  // whole line is there, and with the same error for an over-long line); empty when no line
  // ends in CR LF any more, and NextProtectedLine then gives the last line, if there is one.
  // Valid as NextProtectedLine's view is.
  std::string_view TakeWholeProtectedLines(int number);
  // -1 (kYes) when the next read would find no byte before the end or a 0x1A (for a file opened
  // with kProtectedInput: no byte before the physical end, a final lone 0x1A not counted), else
  // 0 (kNo).
  int16_t AtFileEnd(int number);
  void WriteFileLine(int number, const Text& text);  // the text, then CR LF
  // Ends the last line of an append file when it has no line end (a line cut short by a crash
  // or a full disk): LF after a final CR, else CR LF; so the next line written starts a line
  // of its own. An empty file, one ending in CR LF and one that cannot be read are left alone.
  void EndLastLine(int number);
  // Writes every append file out to the disk (DOS commit); a failure raises as a write does.
  void CommitAppends();
  // Takes back what was written to every open append file since it was opened: the file is cut
  // back to its length then, the bytes its opening cut at an end mark are put back, and a file
  // the opening created is deleted. The files stay open (and locked). Raises nothing: a part
  // that cannot be taken back is left as it is.
  void TakeBackAppends();
  void SeekFile(int number, int32_t position);  // position counted from 1
  Text ReadFileBytes(int number, int count);
  int16_t ReadFileInteger(int number);  // two bytes, low byte first
  // Deletes every normal or read-only match (wildcards allowed): none is error 53, an open
  // match 55, a refused deletion 75.
  void DeleteFiles(const Text& name);

 private:
  pc::Machine& machine_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillbex::dos
