// A whole headless run of the logon recorder, in this process, over fuzzed drive contents,
// environment, command tail, options and keys. Properties: the run ends with one of the
// statuses a headless run documents (0 normal end, 1 fatal error report, 2 usage error,
// 3 key script used up), never an internal failure; and nothing outside drive C:'s host
// directory changes, whatever links, data directories and paths the input holds; and a logon is
// recorded only for a name the access list of its data directory admits (without a list only
// when the directory holds no entry ACC.ESS at all).
// QUILLBEX_FUZZ_VERBOSE=1 prints each run's exit status and messages.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/default_drive.h"
#include "host/main_program.h"
#include "support/admissions.h"
#include "support/fuzz_check.h"
#include "support/run_input.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using namespace quillbex;

namespace {

// Captures what the program writes to standard output and standard error.
class CapturedStreams {
 public:
  CapturedStreams()
      : out_(std::cout.rdbuf(output_.rdbuf())), err_(std::cerr.rdbuf(errors_.rdbuf())) {}
  ~CapturedStreams() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
  }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  std::string errors() const { return errors_.str(); }

 private:
  std::ostringstream output_;
  std::ostringstream errors_;
  std::streambuf* out_;
  std::streambuf* err_;
};

// Things outside the drive that a run escaping its drive would be likely to touch.
void LayOutOutside(const fs::path& outside) {
  fs::create_directories(outside / "deep" / "deeper");
  fs::create_directories(outside / "LOGDATA");
  fuzz::WriteHostFile(outside / "LOGDATA" / "LOGONS.LOG", "JOHN SMITH\r\n");
  fuzz::WriteHostFile(outside / "ACC.ESS", "untouched\r\n");
  fuzz::WriteHostFile(outside / "deep" / "QUILLBEX.EXE", std::string(512, '\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::RunInput input = fuzz::ParseRunInput({reinterpret_cast<const char*>(data), size});

  const fs::path root = fuzz::ScratchRoot();
  fuzz::EmptyDirectory(root);
  const fs::path sandbox = root / "sandbox";
  const fs::path drive = sandbox / "C";
  const fs::path files = root / "files";
  fs::create_directories(drive);
  fs::create_directories(files);
  LayOutOutside(sandbox / "outside");
  fuzz::LayOutDrive(input, drive, sandbox);
  if (!fs::exists(drive / "QUILLBEX.EXE")) {  // unless the input lays out its own
    const std::vector<uint8_t> image = host::ProgramFileImage();
    fuzz::WriteHostFile(drive / "QUILLBEX.EXE", std::string(image.begin(), image.end()));
  }
  fuzz::WriteHostFile(files / "keys.txt", input.keys);

  // The run's environment: nothing of the host's home, only what the input sets.
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  for (const char* name : {"LOGDIR", "LOGCARD", "COMSPEC"}) unsetenv(name);
  for (const auto& [name, value] : input.environment) setenv(name.c_str(), value.c_str(), 1);

  std::vector<std::string> arguments = {"quillbex",
                                        "--drive",
                                        "C=" + drive.string(),
                                        "--keys",
                                        (files / "keys.txt").string(),
                                        "--screen",
                                        (files / "screen.txt").string()};
  bool clock_given = false;
  for (const std::string& word : input.options) clock_given = clock_given || word == "--clock";
  if (!clock_given) arguments.insert(arguments.end(), {"--clock", "2026-12-22 09:05:33"});
  arguments.insert(arguments.end(), input.options.begin(), input.options.end());
  arguments.push_back("--");
  arguments.insert(arguments.end(), input.tail.begin(), input.tail.end());
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);

  const fuzz::TreeSnapshot before = fuzz::SnapshotTree(root, {"sandbox/C", "files"});
  const fuzz::AccessLists lists = fuzz::FindAccessLists(drive);
  const auto logs_before = fuzz::FindPlainLogs(drive);
  int status = 0;
  std::string errors;
  {
    CapturedStreams streams;
    status = host::Main(static_cast<int>(argv.size() - 1), argv.data());
    errors = streams.errors();
  }
  static const bool verbose = std::getenv("QUILLBEX_FUZZ_VERBOSE") != nullptr;
  if (verbose) {
    const std::string shown = fuzz::ReadHostFile(files / "screen.txt");
    std::fprintf(stderr, "exit status %d\n%s%s", status, errors.c_str(), shown.c_str());
  }
  FUZZ_CHECK(status == 0 || status == 1 || status == 2 || status == 3,
             "exit status " + std::to_string(status) + "; standard error: " + errors);
  const std::string difference =
      fuzz::FirstDifference(before, fuzz::SnapshotTree(root, {"sandbox/C", "files"}));
  FUZZ_CHECK(difference.empty(), "outside the drive: " + difference);
  const std::vector<std::string> unlisted =
      fuzz::UnlistedLogons(lists, logs_before, fuzz::FindPlainLogs(drive));
  FUZZ_CHECK(unlisted.empty(), "a logon recorded that the access list does not admit: " +
                                   (unlisted.empty() ? std::string() : unlisted.front()));
  return 0;
}
