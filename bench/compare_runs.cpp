// Runs a program and its peer one after the other, many times, and prints one figure line:
//
//   NAME: FIGURE UNIT | peer PEERNAME PEERFIGURE UNIT | ratio R (spread LOW..HIGH over N runs) |
//   goal <= G
//
// FIGURE and PEERFIGURE are medians; R is the median of the ratios of the runs taken side by
// side, and LOW..HIGH their interquartile range. The runs alternate, so that the machine's
// drift reaches both alike. Each run must end with its expected exit status, or nothing is
// printed and the tool fails.
//
// Usage: quillbex_compare_runs [options] -- PROGRAM ARGS... --peer -- PEER ARGS...
//   --name TEXT           what is measured (the line's start)
//   --peer-name TEXT      the peer, as the line names it
//   --measure time|rss    wall time of the whole run in ms (default), or peak memory in MB
//   --runs N              measured runs of each (default 21), after --warmup W (default 3)
//   --status N            the program's expected exit status (default 0)
//   --peer-status N       the peer's expected exit status (default 0)
//   --goal TEXT           the goal, as printed after "goal <="

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Command {
  std::vector<char*> argv;  // ends in nullptr
  int status = 0;
};

struct Sample {
  double milliseconds;
  double megabytes;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "compare_runs: %s\n", message.c_str());
  std::exit(2);
}

std::string Describe(const Command& command) {
  std::string text;
  for (char* const* arg = command.argv.data(); *arg != nullptr; ++arg) {
    if (!text.empty()) text += ' ';
    text += *arg;
  }
  return text;
}

// One run with its output thrown away: wall time from fork to reaped child, its peak RSS.
Sample RunOnce(const Command& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execv(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) Fail("wait4 failed");
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != command.status) {
    Fail("'" + Describe(command) + "' ended with status " +
         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
         ", not " + std::to_string(command.status));
  }
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double place = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double share = place - static_cast<double>(below);
  return values[below] * (1 - share) + values[above] * share;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "figure";
  std::string peer_name = "peer";
  std::string goal = "?";
  bool rss = false;
  int runs = 21;
  int warmup = 3;
  Command program;
  Command peer;
  Command* filling = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (filling != nullptr) {
      if (arg == "--peer" && filling == &program) {
        filling = nullptr;
        continue;
      }
      filling->argv.push_back(argv[i]);
      continue;
    }
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--") {
      filling = program.argv.empty() ? &program : &peer;
    } else if (arg == "--peer") {
      continue;
    } else if (arg == "--name") {
      name = value();
    } else if (arg == "--peer-name") {
      peer_name = value();
    } else if (arg == "--measure") {
      const std::string kind = value();
      if (kind != "time" && kind != "rss") Fail("--measure is time or rss");
      rss = kind == "rss";
    } else if (arg == "--runs") {
      runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--warmup") {
      warmup = std::max(0, std::atoi(value().c_str()));
    } else if (arg == "--status") {
      program.status = std::atoi(value().c_str());
    } else if (arg == "--peer-status") {
      peer.status = std::atoi(value().c_str());
    } else if (arg == "--goal") {
      goal = value();
    } else {
      Fail("unknown option " + arg);
    }
  }
  if (program.argv.empty() || peer.argv.empty()) Fail("give -- PROGRAM ... --peer -- PEER ...");
  program.argv.push_back(nullptr);
  peer.argv.push_back(nullptr);

  for (int i = 0; i < warmup; ++i) {
    RunOnce(program);
    RunOnce(peer);
  }
  std::vector<double> own;
  std::vector<double> theirs;
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so neither always runs on the other's warm caches.
    Sample a{};
    Sample b{};
    if (i % 2 == 0) {
      a = RunOnce(program);
      b = RunOnce(peer);
    } else {
      b = RunOnce(peer);
      a = RunOnce(program);
    }
    own.push_back(rss ? a.megabytes : a.milliseconds);
    theirs.push_back(rss ? b.megabytes : b.milliseconds);
    ratios.push_back(own.back() / theirs.back());
  }
  const char* unit = rss ? "MB" : "ms";
  std::printf("%s: %s %s | peer %s %s %s | ratio %s (spread %s..%s over %d runs) | goal <= %s\n",
              name.c_str(), Figure(Quantile(own, 0.5)).c_str(), unit, peer_name.c_str(),
              Figure(Quantile(theirs, 0.5)).c_str(), unit, Figure(Quantile(ratios, 0.5)).c_str(),
              Figure(Quantile(ratios, 0.25)).c_str(), Figure(Quantile(ratios, 0.75)).c_str(), runs,
              goal.c_str());
  return 0;
}
