#pragma once

#include <filesystem>

#include "pc/peripherals.h"

namespace quillbex::host {

// Keeps the DOS clock offset for one run only (headless runs and tests).
class MemoryClockStore : public pc::ClockStore {
 public:
  explicit MemoryClockStore(std::chrono::milliseconds offset = {}) : offset_(offset) {}
  std::chrono::milliseconds Load() override { return offset_; }
  void Save(std::chrono::milliseconds offset) override { offset_ = offset; }

 private:
  std::chrono::milliseconds offset_;
};

// Keeps the DOS clock offset in a small file of the machine's own state on the host, outside
// every DOS drive, like a battery-backed clock. A missing or unreadable file is offset 0.
class FileClockStore : public pc::ClockStore {
 public:
  explicit FileClockStore(std::filesystem::path file) : file_(std::move(file)) {}
  std::chrono::milliseconds Load() override;
  void Save(std::chrono::milliseconds offset) override;

 private:
  std::filesystem::path file_;
};

}  // namespace quillbex::host
