#include "host/clock_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

namespace quillbex::host {
namespace {

// The most of a stored-offset file that is read: a number with its blanks is far shorter.
constexpr size_t kMostOffsetBytes = 256;

// The first `most` bytes of a file (close-on-exec while open); nothing when it cannot be read.
std::optional<std::string> ReadStart(const std::filesystem::path& file, size_t most) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string bytes(most, '\0');
  size_t got = 0;
  while (got < most) {
    const ssize_t n = read(fd, bytes.data() + got, most - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::chrono::milliseconds> ParseClockOffset(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  long long milliseconds = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, milliseconds);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return std::chrono::milliseconds{milliseconds};
}

FileWatch::FileWatch(std::filesystem::path file) : file_(std::move(file)), seen_(LookAt(file_)) {}

FileWatch::Look FileWatch::LookAt(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return {};
  return {written, ReadStart(file, kMostOffsetBytes + 1).value_or("")};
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
  FileClockStore file(stored_offset_file_->file());
  const std::chrono::milliseconds stored = file.Load();
  if (file.unreadable()) return std::nullopt;
  offset_ = stored;
  return offset_;
}

std::chrono::milliseconds FileClockStore::Load() {
  unreadable_ = false;
  const std::optional<std::string> text = ReadStart(file_, kMostOffsetBytes + 1);
  if (!text) return {};
  const auto offset = text->size() > kMostOffsetBytes ? std::nullopt : ParseClockOffset(*text);
  unreadable_ = !offset;
  return offset.value_or(std::chrono::milliseconds{});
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
  const std::chrono::milliseconds stored = Load();
  if (unreadable_) return std::nullopt;
  return stored;
}

}  // namespace quillbex::host
