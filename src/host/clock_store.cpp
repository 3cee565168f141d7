/*
 * Holds a clock offset in memory or in a file as a decimal count of milliseconds, and notices when
 * that file changes. Both stores ask a FileWatch, which compares the file with its last look and
 * then keeps the new look, so one change is reported once. FileClockStore saves through a
 * temporary file and then refreshes its own watch; MemoryClockStore borrows FileClockStore's Load
 * to read a changed file.
 */
#include "host/clock_store.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace quillbex::host {

FileWatch::FileWatch(std::filesystem::path file) : file_(std::move(file)), seen_(LookAt(file_)) {}

// A file whose time cannot be read gives the empty Look, so missing before and missing now compare
// equal. The bytes are kept too, since two writes can carry the same time.
FileWatch::Look FileWatch::LookAt(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return {};
  std::ifstream in(file, std::ios::binary);
  return {written, std::string(std::istreambuf_iterator<char>(in), {})};
}

bool FileWatch::Changed() {
  Look now = LookAt(file_);
  if (now == seen_) return false;
  seen_ = std::move(now);
  return true;
}

MemoryClockStore::MemoryClockStore(std::chrono::milliseconds offset,
                                   std::optional<std::filesystem::path> stored_offset_file)
    : offset_(offset) {
  if (stored_offset_file) stored_offset_file_.emplace(std::move(*stored_offset_file));
}

std::optional<std::chrono::milliseconds> MemoryClockStore::Reread() {
  if (!stored_offset_file_ || !stored_offset_file_->Changed()) return std::nullopt;
  // Read as a real run reads it, and from now on kept in memory only.
  offset_ = FileClockStore(stored_offset_file_->file()).Load();
  return offset_;
}

std::chrono::milliseconds FileClockStore::Load() {
  std::ifstream in(file_);
  long long milliseconds = 0;
  // Without a leading number, as in an empty file, the offset is 0; "1500" gives 1500 ms.
  if (!(in >> milliseconds)) return {};
  return std::chrono::milliseconds{milliseconds};
}

void FileClockStore::Save(std::chrono::milliseconds offset) {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  // Written beside and renamed over, so that a crash never leaves half a number.
  const std::filesystem::path temporary = file_.string() + ".new";
  std::ofstream out(temporary, std::ios::trunc);
  out << offset.count() << '\n';
  // Closing flushes the stream, so a write that fails only then still shows in the test below.
  out.close();
  if (!out) {
    save_failure_ = "cannot write " + temporary.string();
    return;
  }
  std::filesystem::rename(temporary, file_, error);
  if (error) {
    // The message is made before remove() overwrites `error`.
    save_failure_ = "cannot replace " + file_.string() + ": " + error.message();
    std::filesystem::remove(temporary, error);
    return;
  }
  save_failure_.reset();
  watch_.Changed();  // this store's own write is no news from outside
}

std::optional<std::chrono::milliseconds> FileClockStore::Reread() {
  if (!watch_.Changed()) return std::nullopt;
  return Load();
}

}  // namespace quillbex::host
