#include "admin/gzip_file.h"

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "admin/admin_error.h"

namespace quillbex::admin {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // the largest window, with the gzip wrapper
constexpr std::size_t kChunk = 64 * 1024;

[[noreturn]] void Fail(const std::string& shown_as, const std::string& what, int status) {
  throw AdminError(status, shown_as + ": " + what);
}

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& shown_as) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(shown_as, std::string("cannot write: ") + std::strerror(errno), kExitUsage);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Ends the zlib stream whatever way the function leaves.
struct DeflateStream {
  z_stream stream{};
  ~DeflateStream() { deflateEnd(&stream); }
};

}  // namespace

bool IsGzipData(std::string_view data) { return data.starts_with("\x1f\x8b"); }

void CompressStream(int in_fd, int out_fd, const std::string& shown_as) {
  DeflateStream deflater;
  z_stream& z = deflater.stream;
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    Fail(shown_as, "cannot compress: out of memory", kExitUsage);
  }
  std::array<unsigned char, kChunk> input{};
  std::array<unsigned char, kChunk> output{};
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const ssize_t count = ::read(in_fd, input.data(), input.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail(shown_as, std::string("cannot read: ") + std::strerror(errno), kExitUsage);
    }
    flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(count);
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      if (deflate(&z, flush) == Z_STREAM_ERROR) Fail(shown_as, "cannot compress", kExitUsage);
      WriteAll(out_fd, output.data(), output.size() - z.avail_out, shown_as);
    } while (z.avail_out == 0);
  }
}

}  // namespace quillbex::admin
