#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/peripherals.h"

namespace quillbex::host {

// Tells whether a file was written, replaced, made or removed since the last look at it: its
// modification time or its bytes differ.
class FileWatch {
 public:
  explicit FileWatch(std::filesystem::path file);
  const std::filesystem::path& file() const { return file_; }
  // Whether the file differs from the last look; the file as it is now becomes the last look.
  bool Changed();

 private:
  struct Look {
    std::optional<std::filesystem::file_time_type> written;  // nothing: no such file
    std::string bytes;
    bool operator==(const Look&) const = default;
  };
  static Look LookAt(const std::filesystem::path& file);

  std::filesystem::path file_;
  Look seen_;
};

// Keeps the DOS clock offset for one run only (headless runs and tests). Given the file of the
// stored offset, it takes the offset that a program run meanwhile wrote there (as a real run's
// clock would), without ever writing the file itself.
class MemoryClockStore : public pc::ClockStore {
 public:
  explicit MemoryClockStore(std::chrono::milliseconds offset = {},
                            std::optional<std::filesystem::path> stored_offset_file = {});
  std::chrono::milliseconds Load() override { return offset_; }
  void Save(std::chrono::milliseconds offset) override { offset_ = offset; }
  std::optional<std::chrono::milliseconds> Reread() override;

 private:
  std::chrono::milliseconds offset_;
  std::optional<FileWatch> stored_offset_file_;
};

// The offset that the text of a stored-offset file gives: a whole number of milliseconds, with
// blanks and line ends around it; nothing for any other text (empty, a fraction, an exponent,
// "nan", a number beyond 64 bits).
std::optional<std::chrono::milliseconds> ParseClockOffset(std::string_view text);

// Keeps the DOS clock offset in a small file of the machine's own state on the host, outside
// every DOS drive, like a battery-backed clock. A missing or unreadable file is offset 0.
class FileClockStore : public pc::ClockStore {
 public:
  explicit FileClockStore(std::filesystem::path file) : file_(std::move(file)), watch_(file_) {}
  // The file's offset; 0 when there is no file, and 0 with unreadable() set when it does not
  // hold a whole number.
  std::chrono::milliseconds Load() override;
  bool unreadable() const { return unreadable_; }
  const std::filesystem::path& file() const { return file_; }
  // The DOS call that sets the clock cannot fail for want of the host file, so a file that
  // cannot be written leaves the old one in place and is told by save_failure().
  void Save(std::chrono::milliseconds offset) override;
  // The file's offset when something other than this store has changed the file (and it holds
  // a whole number: other text changes nothing).
  std::optional<std::chrono::milliseconds> Reread() override;
  // Why the last Save did not store its offset; nothing once a Save has stored one.
  const std::optional<std::string>& save_failure() const { return save_failure_; }

 private:
  std::filesystem::path file_;
  FileWatch watch_;
  std::optional<std::string> save_failure_;
  bool unreadable_ = false;
};

}  // namespace quillbex::host
