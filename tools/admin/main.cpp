#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "admin/admin_app.h"
#include "admin/admin_error.h"

int main(int argc, char** argv) {
  // The C++ streams alone write: a log of millions of lines goes out in large writes.
  std::ios::sync_with_stdio(false);
  int terminal_width = 0;
  if (::isatty(STDOUT_FILENO) == 1) {
    winsize size{};
    terminal_width =
        ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }
  const quillbex::admin::Io io{std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) == 1,
                               terminal_width};
  const int status = quillbex::admin::RunAdmin(argc, argv, io);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "quillbex-admin: cannot write to standard output\n";
    return quillbex::admin::kExitUsage;
  }
  return status;
}
