// Many stations at once: starts N copies of a command together (each waits on a pipe until all
// are forked, then all go), and prints how long until all had ended and the longest any took:
//
//   SECONDS_FOR_ALL LONGEST_SECONDS
//
// Usage: quillbex_stations N PROGRAM ARGS...   Fails (status 1) when any copy fails.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quillbex_stations N PROGRAM ARGS...\n");
    return 2;
  }
  const int stations = std::atoi(argv[1]);
  if (stations < 1) {
    std::fprintf(stderr, "quillbex_stations: N must be a positive number\n");
    return 2;
  }
  int go[2];
  if (pipe(go) != 0) return 2;
  std::vector<pid_t> children;
  for (int i = 0; i < stations; ++i) {
    const pid_t child = fork();
    if (child < 0) {
      std::perror("quillbex_stations: fork");
      return 2;
    }
    if (child == 0) {
      close(go[1]);
      char byte;
      while (read(go[0], &byte, 1) > 0) {
      }
      close(go[0]);
      execv(argv[2], argv + 2);
      _exit(127);
    }
    children.push_back(child);
  }
  close(go[0]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  close(go[1]);  // every station sees the end of the pipe at once
  double longest = 0;
  int failed = 0;
  for (int left = stations; left > 0; --left) {
    int status = 0;
    if (wait(&status) < 0) return 2;
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    longest = std::max(longest, took);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  const double all = std::chrono::duration<double>(Clock::now() - start).count();
  if (failed != 0) {
    std::fprintf(stderr, "quillbex_stations: %d of %d stations failed\n", failed, stations);
    return 1;
  }
  std::printf("%.6f %.6f\n", all, longest);
  return 0;
}
