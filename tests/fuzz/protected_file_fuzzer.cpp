// The readers of protected files: the administrator's tool's (SplitProtectedLines), the DOS file
// service of the logon program (ReadProtectedLine, AtFileEnd) and the access list's scan
// (RestoredTextMatcher::FindInLines), over the same bytes. Properties: the two readers give the
// same lines; no line holds CR LF; the lines joined again give the bytes back (with a CR LF
// added to a last line without one, and a last 0x1A dropped); and the scan stops at the first
// whole line that restores to its text or is corrupt, as restoring line by line would.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "console/runtime_error.h"
#include "dos/files.h"
#include "host/clock_store.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "pc/machine.h"
#include "protect/codec_path.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"
#include "protect/restored_text_matcher.h"
#include "support/fuzz_check.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using namespace quillbex;

namespace {

// One machine for the whole run, with drive C: on a scratch directory.
struct Rig {
  host::VirtualClock clock{pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}};
  host::MemoryClockStore store{std::chrono::milliseconds{0}};
  host::ScriptedTerminal terminal{std::vector<host::ScriptItem>{}, clock};
  fs::path drive = fuzz::ScratchRoot() / "C";
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<dos::Files> files;

  Rig() {
    fs::create_directories(drive);
    pc::DosConfig config;
    config.drives['C'] = drive;
    config.start_time = pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0};
    machine = std::make_unique<pc::Machine>(pc::MachineConfig{}, terminal, clock, store, config);
    files = std::make_unique<dos::Files>(*machine);
  }
};

// How the logon program reads a protected file: line by line (ReadProtectedLine while AtFileEnd
// says data is left), or the whole lines of each read-ahead at once and then the last line.
enum class DosReading { kLineByLine, kInBlocks };

std::vector<std::string> ReadWithDos(Rig& rig, std::string_view bytes, DosReading reading) {
  fuzz::WriteHostFile(rig.drive / "ACC.ESS", bytes);
  std::vector<std::string> lines;
  rig.files->OpenFile(console::Text("\\ACC.ESS"), 1, dos::FileMode::kProtectedInput);
  if (reading == DosReading::kLineByLine) {
    while (rig.files->AtFileEnd(1) == 0) {
      lines.emplace_back(rig.files->ReadProtectedLine(1).View());
      FUZZ_CHECK(lines.size() <= bytes.size() + 1, "the DOS reader does not come to an end");
    }
  } else {
    for (std::string_view block; !(block = rig.files->TakeWholeProtectedLines(1)).empty();) {
      FUZZ_CHECK(block.ends_with("\r\n"), "a block of whole lines without its last CR LF");
      for (size_t end; (end = block.find("\r\n")) != std::string_view::npos;) {
        lines.emplace_back(block.substr(0, end));
        block.remove_prefix(end + 2);
      }
    }
    if (const auto last = rig.files->NextProtectedLine(1)) lines.emplace_back(*last);
  }
  rig.files->CloseAllFiles();
  return lines;
}

// Whole lines of 64 bytes but the last (of 2 to 65), making up `size` bytes (at least 2), so that
// data after them begins that close before the end of a read-ahead.
std::string Padding(size_t size) {
  std::string padding;
  while (padding.size() + 66 <= size) padding += std::string(62, 'x') + "\r\n";
  return padding + std::string(size - padding.size() - 2, 'y') + "\r\n";
}

// The scan of `data` for `text` as restoring each whole line (ended by CR LF) in turn gives it.
void CheckScan(std::string_view data, std::string_view text) {
  using Verdict = protect::RestoredTextMatcher::Verdict;
  Verdict expected = Verdict::kOther;
  size_t end = data.size();
  for (size_t start = 0, feed; (feed = data.find("\r\n", start)) != std::string_view::npos;
       start = feed + 2) {
    const std::optional<std::string> restored =
        protect::RestoreLine(data.substr(start, feed - start));
    if (!restored || *restored == text) {
      expected = restored ? Verdict::kMatch : Verdict::kCorrupt;
      end = feed + 2;
      break;
    }
  }
  // Each codec path finds the line ends its own way.
  const protect::CodecPath before = protect::ActiveCodecPath();
  for (const protect::CodecPath path : protect::PathsThisProcessorRuns()) {
    protect::UseCodecPath(path);
    const auto found = protect::RestoredTextMatcher(text).FindInLines(data);
    FUZZ_CHECK(found.verdict == expected && found.end == end,
               "the access list's scan stops elsewhere than restoring line by line");
  }
  protect::UseCodecPath(before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = protect::SplitProtectedLines(bytes);
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find("\r\n") == std::string::npos, "a line holds CR LF");
  }

  std::string expected(bytes);
  if (!expected.empty() && expected.back() == '\x1A') expected.pop_back();
  if (!expected.empty() && !expected.ends_with("\r\n")) expected += "\r\n";
  FUZZ_CHECK(protect::JoinProtectedLines(lines) == expected, "the lines do not join to the bytes");

  // The same bytes alone, and behind whole lines that end just before the read-ahead's end.
  const size_t before_end = size == 0 ? 2 : 2 + data[0] % 62;
  const std::string padding = Padding(32768 - before_end);
  std::vector<std::string> padded_lines = protect::SplitProtectedLines(padding);
  padded_lines.insert(padded_lines.end(), lines.begin(), lines.end());
  for (const DosReading reading : {DosReading::kLineByLine, DosReading::kInBlocks}) {
    for (const bool padded : {false, true}) {
      std::vector<std::string> dos_lines;
      try {
        dos_lines =
            ReadWithDos(rig, padded ? padding + std::string(bytes) : std::string(bytes), reading);
      } catch (const console::RuntimeError& error) {
        rig.files->CloseAllFiles();
        FUZZ_CHECK(false, "the DOS reader failed with error " + std::to_string(error.number()));
      }
      FUZZ_CHECK(dos_lines == (padded ? padded_lines : lines),
                 "the DOS reader and the tool's reader disagree");
    }
  }

  // Texts the scan may meet: what the first and the last line stand for, and a name.
  CheckScan(bytes, "John Smith");
  if (!lines.empty()) {
    for (const std::string* line : {&lines.front(), &lines.back()}) {
      if (const auto text = protect::RestoreLine(*line)) CheckScan(bytes, *text);
    }
  }
  return 0;
}
