/*
 * Gives each test a temporary tree and drives the tool in it as a real child process. SetUp makes
 * the tree, with a work directory the tool runs in and a sibling io directory for its standard
 * streams, and TearDown deletes it. Run writes the input to a file, forks, lets the child
 * redirect, restrict itself and exec, then waits and reads back both outputs. The remaining
 * helpers work on names below the work directory, while ProtectedFile builds file contents in
 * memory.
 */
#include "admin_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "protect/protected_line.h"
#include "support/without_read_override.h"

namespace quillbex::admin::testing {

namespace fs = std::filesystem;

void AdminToolTest::SetUp() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillbex-admin-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, hence the writable string; root_ is set only after it
  // succeeded.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  work_ = root_ / "work";
  fs::create_directory(work_);
  // Kept outside work_, so Entries() and a tool run on "." do not meet the stream files.
  fs::create_directory(root_ / "io");
}

void AdminToolTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

RunResult AdminToolTest::Run(const std::vector<std::string>& args, std::string_view input) {
  const fs::path in = root_ / "io" / "in";
  const fs::path out = root_ / "io" / "out";
  const fs::path err = root_ / "io" / "err";
  // The temporary stream is closed at the end of this statement, so the child finds the whole
  // input in the file.
  std::ofstream(in, std::ios::binary)
      .write(input.data(), static_cast<std::streamsize>(input.size()));

  std::vector<std::string> words{QUILLBEX_ADMIN_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Test entries come first because a getenv that takes the first match, as glibc's does, then
  // prefers them to inherited ones.
  std::vector<std::string> environment(extra_environment);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The stream files are opened before chdir, so a relative TMPDIR still resolves. Failure ends
    // in _exit, which runs none of the exit handlers copied from the test process.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 ||
        ::dup2(err_fd, 2) < 0 || ::chdir(work_.c_str()) != 0) {
      ::_exit(127);
    }
    // Set in the child alone and kept across execve; it also bounds the captured out and err
    // files.
    if (file_size_limit) {
      const rlimit limit{*file_size_limit, *file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    if (without_read_override && !quillbex::testing::DropReadOverrideForGood()) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  RunResult result;
  int wait_status = 0;
  if (child < 0 || ::waitpid(child, &wait_status, 0) != child) {
    ADD_FAILURE() << "cannot run " << QUILLBEX_ADMIN_BINARY;
    return result;
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  const auto slurp = [](const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  result.out = slurp(out);
  result.err = slurp(err);
  return result;
}

std::string AdminToolTest::ReadFile(const std::string& name) const {
  std::ifstream file(Path(name), std::ios::binary);
  // EXPECT, as ASSERT cannot be used in a function that returns a value; a missing file reads as
  // empty.
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void AdminToolTest::WriteFile(const std::string& name, std::string_view data) const {
  std::ofstream(Path(name), std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

mode_t AdminToolTest::Mode(const std::string& name) const {
  struct stat status {};
  EXPECT_EQ(::stat(Path(name).c_str(), &status), 0) << name;
  return status.st_mode & 07777;
}

std::optional<std::string> AdminToolTest::DosAttribute(const std::string& name) const {
  char value[32];
  const ssize_t size = ::getxattr(Path(name).c_str(), "user.DOSATTRIB", value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

std::vector<std::string> AdminToolTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProtectedFile(const std::vector<std::string>& texts) {
  std::string data;
  for (const std::string& text : texts) data += protect::ProtectLine(text) + "\r\n";
  return data;
}

}  // namespace quillbex::admin::testing
