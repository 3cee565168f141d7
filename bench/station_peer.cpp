// The peer of a logon for the many-stations figure: what a logon does to the shared logs and
// nothing else. It opens the plain log and the hidden log of a data directory for appending,
// takes a whole-file record lock on each (waiting in the kernel), appends the same two lines
// to each, syncs both and closes them.
//
// Usage: quillbex_station_peer DATA_DIRECTORY

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

int OpenLocked(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return -1;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLKW, &whole) != 0) return -1;
  return fd;
}

bool Append(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillbex_station_peer DATA_DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::string record =
      "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM\r\n";
  const int plain = OpenLocked(directory + "/LOGONS.LOG");
  const int hidden = OpenLocked(directory + "/LOG.ON");
  if (plain < 0 || hidden < 0 || !Append(hidden, record) || !Append(plain, record) ||
      fsync(hidden) != 0 || fsync(plain) != 0) {
    std::perror("quillbex_station_peer");
    return 1;
  }
  close(hidden);
  close(plain);
  return 0;
}
