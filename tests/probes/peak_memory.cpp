// Runs a program (its standard output thrown away) and prints "STATUS PEAK" on its own: the
// program's exit status (-1 when a signal ended it) and its peak resident memory in KB. The
// program is started from this small process, so that its peak is its own and not that of a
// large process that started it (the peak of a process counts the one it was forked from).
//
// Usage: quillbex_peak_memory PROGRAM ARGS...

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillbex_peak_memory PROGRAM ARGS...\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0) ::_exit(127);
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 2;
  std::printf("%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss);
  return 0;
}
