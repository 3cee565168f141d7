// DOS path resolution and the file services over it. The input is a few lines, each an
// operation letter and a DOS path; they run in turn on drive C: (with links in it that point
// out of it, up to its parent and to themselves) and drive D:. Properties: a parsed path's
// components hold no separator, and each name's 8.3 form is canonical (normalising it again
// gives it back, it holds no separator and no small letter); a path that resolves lands
// within its drive; a name found by a search is a canonical 8.3 name; and nothing outside the
// two drives' host directories is written, whatever the operation.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "host/clock_store.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "pc/kernel/dos_path.h"
#include "pc/machine.h"
#include "support/fuzz_check.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using namespace quillbex;

namespace {

bool HoldsSeparator(std::string_view text) {
  return text.find('\\') != std::string_view::npos || text.find('/') != std::string_view::npos;
}

void CheckCanonicalName(std::string_view name) {
  FUZZ_CHECK(!HoldsSeparator(name) && name.find('\0') == std::string_view::npos,
             "an 8.3 name holds a separator or a zero byte");
  FUZZ_CHECK(name.size() <= 12, "an 8.3 name is longer than 12 bytes");
  for (const char c : name)
    FUZZ_CHECK(!std::islower(static_cast<unsigned char>(c)), "small letter");
  const auto again = pc::NormalizeComponent(name, true);
  FUZZ_CHECK(again && *again == name, "an 8.3 name does not normalise to itself");
  const auto form = pc::DirectoryForm(name);
  FUZZ_CHECK(form && form->size() == 11, "an 8.3 name has no 11-byte directory form");
}

void CheckParsedPath(std::string_view path) {
  const auto parsed = pc::ParseDosPath(path);
  if (!parsed) return;
  if (parsed->drive) FUZZ_CHECK(std::isupper(static_cast<unsigned char>(*parsed->drive)), "drive");
  for (const std::string& component : parsed->components) {
    FUZZ_CHECK(!component.empty() && !HoldsSeparator(component),
               "a parsed component is empty or holds a separator");
    if (component == "." || component == "..") continue;
    for (const bool wildcards : {false, true}) {
      if (const auto name = pc::NormalizeComponent(component, wildcards)) CheckCanonicalName(*name);
    }
  }
  if (const auto seen = pc::DosNameOfHostEntry(path)) CheckCanonicalName(*seen);
}

struct Drives {
  fs::path sandbox = fuzz::ScratchRoot() / "sandbox";
  fs::path c = sandbox / "C";
  fs::path d = sandbox / "D";

  // Drive C: holds files, a subdirectory and links; OUTSIDE belongs to no drive.
  void LayOut() const {
    fuzz::EmptyDirectory(fuzz::ScratchRoot());
    fs::create_directories(c / "SUB" / "DEEP");
    fs::create_directories(d);
    fs::create_directories(sandbox / "OUTSIDE" / "DIR");
    fuzz::WriteHostFile(c / "FILE.TXT", "file\r\n");
    fuzz::WriteHostFile(c / "SUB" / "Mixed.Txt", "mixed\r\n");
    fuzz::WriteHostFile(c / "SUB" / "not an 8.3 name.txt", "hidden from DOS\r\n");
    fuzz::WriteHostFile(sandbox / "OUTSIDE" / "X.TXT", "outside\r\n");
    fs::create_symlink("../OUTSIDE", c / "OUT");
    fs::create_symlink("../OUTSIDE/X.TXT", c / "X.TXT");
    fs::create_symlink("..", c / "UP");
    fs::create_symlink(sandbox / "OUTSIDE", c / "SUB" / "ABS");
    fs::create_symlink("LOOP", c / "LOOP");
    fs::create_symlink("../FILE.TXT", c / "SUB" / "FILE.LNK");
  }
};

void CheckResolves(pc::DosKernel& dos, const Drives& drives, std::string_view path) {
  const auto host = dos.HostPath(path);
  if (!host) return;
  std::error_code error;
  const fs::path real = fs::weakly_canonical(*host, error);
  if (error) return;
  FUZZ_CHECK(pc::IsWithin(real, drives.c) || pc::IsWithin(real, drives.d),
             "a DOS path resolves outside its drive: " + real.string());
}

void Operate(pc::DosKernel& dos, char operation, std::string_view path) {
  constexpr std::string_view kBytes = "written\r\n";
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(kBytes.data()), kBytes.size());
  switch (operation) {
    case 'c':
    case 'o': {
      auto handle =
          operation == 'c' ? dos.Create(path, 0) : dos.Open(path, pc::OpenAccess::kReadWrite);
      if (handle.ok()) {
        (void)dos.Seek(*handle, 0, pc::SeekOrigin::kEnd);
        (void)dos.Write(*handle, bytes);
        (void)dos.Close(*handle);
      }
      break;
    }
    case 't': {  // cut to nothing
      auto handle = dos.Open(path, pc::OpenAccess::kWrite);
      if (handle.ok()) {
        (void)dos.Write(*handle, {});
        (void)dos.Close(*handle);
      }
      break;
    }
    case 'm':
      (void)dos.MakeDirectory(path);
      break;
    case 'r':
      (void)dos.RemoveDirectory(path);
      break;
    case 'd':
      (void)dos.Delete(path);
      break;
    case 'a':
      (void)dos.SetAttributes(path, 0x07);
      break;
    case 'z':
      (void)dos.SetAttributes(path, 0x00);
      break;
    case 'h':
      (void)dos.ChangeDirectory(path);
      break;
    case 'f': {
      pc::FindRecord record{};
      dos.SetDiskTransferArea(&record);
      int found = 0;
      for (pc::DosStatus status = dos.FindFirst(path, 0x16); status.ok() && found < 64;
           status = dos.FindNext(), ++found) {
        const auto name_end = std::find(record.begin() + 30, record.end(), uint8_t{0});
        const std::string name(record.begin() + 30, name_end);
        if (name != "." && name != "..") CheckCanonicalName(name);  // a subdirectory's own entries
      }
      break;
    }
    default:
      (void)dos.GetAttributes(path);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const Drives drives;
  drives.LayOut();

  host::VirtualClock clock{pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}};
  host::MemoryClockStore store{std::chrono::milliseconds{0}};
  host::ScriptedTerminal terminal{std::vector<host::ScriptItem>{}, clock};
  pc::DosConfig config;
  config.drives['C'] = drives.c;
  config.drives['D'] = drives.d;
  config.start_time = pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0};
  pc::Machine machine(pc::MachineConfig{}, terminal, clock, store, config);
  pc::DosKernel& dos = machine.kernel();

  const fuzz::TreeSnapshot before = fuzz::SnapshotTree(drives.sandbox, {"C", "D"});
  std::istringstream lines{std::string(input)};
  int count = 0;
  for (std::string line; std::getline(lines, line) && count < 8; ++count) {
    if (line.empty()) continue;
    const std::string_view path = std::string_view(line).substr(1);
    CheckParsedPath(path);
    CheckResolves(dos, drives, path);
    Operate(dos, line.front(), path);
  }
  const std::string difference =
      fuzz::FirstDifference(before, fuzz::SnapshotTree(drives.sandbox, {"C", "D"}));
  FUZZ_CHECK(difference.empty(), "outside the drives: " + difference);
  return 0;
}
