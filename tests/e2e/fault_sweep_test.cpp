// The built program under one failing host call at a time, as a flaky disk or a network share
// gives: the Nth lstat, stat, access, realpath, open, read, write, fsync or rename of a data
// file, the data directory or the program file fails with EIO, EACCES, ESTALE, EINTR or
// ENOENT. A counting run first finds the calls a logon makes; then every one of them fails in
// turn. Each run must end with a whole record of a listed name, the lock-out or the error
// report: never a stranger admitted, never a file changed other than by a whole record.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "host/default_drive.h"
#include "protect/protected_line.h"

extern char** environ;

namespace quillbex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAccessed = "      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM";
constexpr const char* kDrive = "DRIVE_C";  // the host directory of drive C:
const std::vector<std::string> kSuffixes = {kDrive,         "LOGDATA", "LOGS",     "LOGDIR.DAT",
                                            "QUILLBEX.EXE", "ACC.ESS", "PASS.WRD", "CLOCKCAL.CRD",
                                            "LOGONS.LOG",   "LOG.ON"};
constexpr int kOtherErrnos[] = {EIO, EACCES, ESTALE, EINTR};

std::string Protected(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += protect::ProtectLine(line) + "\r\n";
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr const char* kHidden = "0x7";  // read-only, hidden and system, as the program writes

// A file's bytes and, after a NUL, its DOS attributes as stored (nothing when none are).
std::string Contents(const fs::path& path) {
  char value[64];
  const ssize_t length = getxattr(path.c_str(), kAttributeName, value, sizeof value);
  return ReadAll(path) + '\0' + std::string(value, length > 0 ? static_cast<size_t>(length) : 0);
}

// Every file below `root` by its relative path, with its contents.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = Contents(entry.path());
  }
  return files;
}

// How two sets of files differ, for a failure's message.
std::string Differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  std::string text;
  for (const auto& [name, contents] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end())
      text += name + " gone\n";
    else if (found->second != contents)
      text += name + " changed to " + ::testing::PrintToString(found->second) + "\n";
  }
  for (const auto& [name, contents] : actual) {
    if (!expected.contains(name)) text += name + " made\n";
  }
  return text;
}

struct Layout {
  const char* name;
  std::string data_dir;                      // relative to the drive, ending in '/'
  std::map<std::string, std::string> files;  // contents: bytes, NUL, stored attributes
  std::map<std::string, std::string> links;  // symbolic links and their targets
};

std::vector<Layout> Layouts(std::string program_file) {
  const std::string hidden = std::string(1, '\0') + kHidden;
  const std::string plain(1, '\0');
  const std::map<std::string, std::string> data = {
      {"ACC.ESS", Protected({"John Smith"}) + hidden},
      {"PASS.WRD", Protected({"Alpha", "Omega"}) + hidden},
      {"LOGONS.LOG", "MARY JONES\r\n      accessed before\r\n" + plain},
      {"LOG.ON", Protected({"MARY JONES", "      accessed before"}) + hidden},
  };
  program_file += plain;
  std::vector<Layout> layouts;
  // \LOGDIR.DAT naming C:\LOGDATA, as installed.
  Layout deployed{"Deployed", "LOGDATA/", {{"QUILLBEX.EXE", program_file}}, {}};
  deployed.files["LOGDIR.DAT"] = "C:\\LOGDATA\r\n" + plain;
  for (const auto& [name, bytes] : data) deployed.files["LOGDATA/" + name] = bytes;
  layouts.push_back(deployed);
  // No \LOGDIR.DAT: the default \LOGDATA, the program file beside the data files.
  Layout by_default{"DefaultDirectory", "LOGDATA/", {}, {}};
  by_default.files["LOGDATA/QUILLBEX.EXE"] = program_file;
  for (const auto& [name, bytes] : data) by_default.files["LOGDATA/" + name] = bytes;
  layouts.push_back(by_default);
  // \LOGDIR.DAT naming C:\LOGDATA, a link to a directory elsewhere on the drive, as a shared
  // data directory is often mounted.
  Layout linked{"LinkedDirectory", "SHARE/LOGS/", {{"QUILLBEX.EXE", program_file}}, {}};
  linked.files["LOGDIR.DAT"] = "C:\\LOGDATA\r\n" + plain;
  for (const auto& [name, bytes] : data) linked.files["SHARE/LOGS/" + name] = bytes;
  linked.links["LOGDATA"] = "SHARE/LOGS";
  layouts.push_back(linked);
  return layouts;
}

struct Outcome {
  int status = -1;  // the exit status; 128 + N for a signal
  std::map<std::string, std::string> files;
  std::string screen;
};

// Runs the program on a fresh copy of `layout` with `keys`, the fault library preloaded with
// `fault` (NAME=VALUE settings).
Outcome RunProgram(const Layout& layout, const std::string& keys,
                   const std::vector<std::string>& fault) {
  testing::TempDir work;
  const fs::path drive = work.path() / kDrive;
  for (const auto& [name, contents] : layout.files) {
    const size_t end = contents.rfind('\0');
    work.WriteFile(std::string(kDrive) + "/" + name, contents.substr(0, end));
    const std::string attributes = contents.substr(end + 1);
    if (!attributes.empty()) {
      setxattr((drive / name).c_str(), kAttributeName, attributes.data(), attributes.size(), 0);
    }
  }
  for (const auto& [name, target] : layout.links)
    fs::create_directory_symlink(target, drive / name);
  fs::create_directories(drive);
  work.WriteFile("keys.txt", keys);
  work.WriteFile("home/.keep", "");
  const std::string home = (work.path() / "home").string();
  std::vector<std::string> arguments = {QUILLBEX_BINARY,
                                        "--drive",
                                        "C=" + drive.string(),
                                        "--clock",
                                        "2026-12-22 09:05:33",
                                        "--keys",
                                        (work.path() / "keys.txt").string(),
                                        "--screen",
                                        (work.path() / "screen.txt").string(),
                                        "/q"};
  std::vector<std::string> environment = {"HOME=" + home,
                                          "XDG_DATA_HOME=" + home + "/data",
                                          "XDG_STATE_HOME=" + home + "/state",
                                          "PATH=/usr/bin:/bin",
                                          "LANG=C.UTF-8",
                                          std::string("LD_PRELOAD=") + QUILLBEX_FAULT_LIBRARY,
                                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  environment.insert(environment.end(), fault.begin(), fault.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  Outcome outcome;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.files = Files(drive);
  outcome.screen = ReadAll(work.path() / "screen.txt");
  return outcome;
}

struct Sweep {
  std::string call;
  std::string suffix;
  long count = 0;
};

// The calls of each kind on each suffix that a run without faults makes.
std::vector<Sweep> CountCalls(const Layout& layout, const std::string& keys) {
  testing::TempDir counts;
  const std::string file = (counts.path() / "counts").string();
  std::string suffixes;
  for (const std::string& suffix : kSuffixes) suffixes += (suffixes.empty() ? "" : ":") + suffix;
  const Outcome outcome = RunProgram(
      layout, keys, {"QUILLBEX_FAULT_COUNT=" + file, "QUILLBEX_FAULT_SUFFIXES=" + suffixes});
  EXPECT_TRUE(outcome.status == 0 || outcome.status == 3) << outcome.status;
  std::vector<Sweep> sweeps;
  std::istringstream lines(ReadAll(file));
  Sweep sweep;
  while (lines >> sweep.call >> sweep.suffix >> sweep.count) sweeps.push_back(sweep);
  return sweeps;
}

// What a run may leave: the files as they were, or the logs with one whole record of `listed`.
// `record_of` is the listed name's record line, empty for a stranger, who may leave none.
bool Safe(const Layout& layout, const Outcome& outcome, const std::string& record_of) {
  std::map<std::string, std::string> recorded = layout.files;
  std::string& plain = recorded[layout.data_dir + "LOGONS.LOG"];
  plain.insert(plain.rfind('\0'), record_of + "\r\n" + kAccessed + "\r\n");
  std::string& hidden = recorded[layout.data_dir + "LOG.ON"];
  hidden.insert(hidden.rfind('\0'), Protected({record_of, kAccessed}));
  const bool unchanged = outcome.files == layout.files;
  const bool whole_record = !record_of.empty() && outcome.files == recorded;
  // 0: recorded (or ended before the record); 1: the error report; 2: the start refused, the
  // drive's directory unusable; 3: the lock-out, which waits for ever, or a prompt that the
  // script does not answer.
  const bool ended = outcome.status >= 0 && outcome.status <= 3;
  return (unchanged || whole_record) && ended && (!whole_record || outcome.status == 0);
}

// The errnos the Nth call of a sweep fails with. ENOENT, the lie that a lookup cannot tell
// from the truth, at every call, and the other errnos in turn from one call to the next, so
// that each call meets each; the drive's own lookups, made at every file call alike, take the
// five in turn. QUILLBEX_FAULT_SWEEP=full in the test's environment fails every call with
// every errno (a run of minutes under the sanitizers).
std::vector<int> ErrnosFor(const Sweep& sweep, long nth) {
  const int other = kOtherErrnos[(nth - 1) % std::size(kOtherErrnos)];
  const char* sweep_kind = std::getenv("QUILLBEX_FAULT_SWEEP");
  if (sweep_kind != nullptr && std::string(sweep_kind) == "full") {
    return {ENOENT, EIO, EACCES, ESTALE, EINTR};
  }
  if (sweep.suffix == kDrive) return {nth % 5 == 0 ? ENOENT : other};
  return {ENOENT, other};
}

struct Script {
  const char* name;
  std::string keys;
  std::string record_of;  // the record a run may add, empty for none
};

// A listed name, and a stranger who answers a data-directory prompt with the root, where no
// access list stands.
const std::vector<Script> kScripts = {
    {"Listed", "John<Enter>Smith<Enter>", "JOHN SMITH"},
    {"Stranger", "\\<Enter>Evil<Enter>Person<Enter>", ""},
};

TEST(FaultSweep, NoFailingCallAdmitsAStrangerOrChangesAFileOtherThanByAWholeRecord) {
  const std::vector<uint8_t> image = host::ProgramFileImage();
  const std::vector<Layout> layouts = Layouts(std::string(image.begin(), image.end()));
  for (const Layout& layout : layouts) {
    for (const Script& script : kScripts) {
      SCOPED_TRACE(std::string(layout.name) + ", " + script.name);
      // Without a fault: the listed name is recorded, the stranger locked out.
      const Outcome clean = RunProgram(layout, script.keys, {});
      ASSERT_TRUE(Safe(layout, clean, script.record_of)) << clean.screen;
      ASSERT_EQ(clean.files != layout.files, !script.record_of.empty()) << clean.screen;

      struct Case {
        std::string settings;
        std::vector<std::string> fault;
      };
      std::vector<Case> cases;
      const std::vector<Sweep> sweeps = CountCalls(layout, script.keys);
      ASSERT_FALSE(sweeps.empty());
      for (const Sweep& sweep : sweeps) {
        // The drive's own lookups are the same in every layout: swept in the first only.
        if (sweep.suffix == kDrive && &layout != &layouts.front()) continue;
        for (long nth = 1; nth <= sweep.count; ++nth) {
          for (const int error : ErrnosFor(sweep, nth)) {
            Case c;
            c.fault = {"QUILLBEX_FAULT_CALL=" + sweep.call, "QUILLBEX_FAULT_PATH=" + sweep.suffix,
                       "QUILLBEX_FAULT_NTH=" + std::to_string(nth),
                       "QUILLBEX_FAULT_CALL_ERRNO=" + std::to_string(error)};
            c.settings = sweep.call + " " + sweep.suffix + " #" + std::to_string(nth) + " errno " +
                         std::to_string(error);
            cases.push_back(std::move(c));
          }
        }
      }
      // A few runs at a time: each spends most of its time starting and in its pauses.
      constexpr size_t kAtOnce = 4;
      for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<std::future<Outcome>> running;
        const size_t end = std::min(cases.size(), first + kAtOnce);
        for (size_t i = first; i < end; ++i) {
          running.push_back(std::async(std::launch::async, RunProgram, std::cref(layout),
                                       std::cref(script.keys), std::cref(cases[i].fault)));
        }
        for (size_t i = first; i < end; ++i) {
          const Outcome outcome = running[i - first].get();
          EXPECT_TRUE(Safe(layout, outcome, script.record_of))
              << cases[i].settings << ": status " << outcome.status << "\n"
              << Differences(layout.files, outcome.files) << outcome.screen;
        }
      }
      std::cerr << layout.name << ", " << script.name << ": " << cases.size() << " runs over";
      for (const Sweep& sweep : sweeps) {
        std::cerr << " " << sweep.call << " " << sweep.suffix << " x" << sweep.count;
      }
      std::cerr << "\n";
    }
  }
}

}  // namespace
}  // namespace quillbex::e2e
