/*
 * Reads the gate's configuration and refuses it as a whole on a fault, by throwing GateError.
 * LoadGateConfig checks the file itself, reads it and hands the text to ParseGateConfig, which
 * works on text alone; CheckPrograms then tests the programs that the parsed result names.
 * IsPlainAccountName is the same rule for the accounts listed in the configuration and for the
 * session's own account.
 */
#include "shell/gate_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace quillbex::shell {
namespace {

constexpr std::size_t kLongestFile = 64 * 1024;

// Splits at white space only; quotes have no meaning, so no word can hold a blank.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(text)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A program the configuration names: a file that exists, is not a directory, and that the
// user may execute.
void CheckProgram(const std::string& what, const std::filesystem::path& program) {
  struct stat status {};
  if (::stat(program.c_str(), &status) != 0) {
    throw GateError(what + " " + program.string() + " cannot run: " + std::strerror(errno));
  }
  // A directory can carry execute permission as well, so the type is tested before access is
  // asked.
  if (!S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0) {
    throw GateError(what + " " + program.string() + " cannot run: not an executable file");
  }
}

}  // namespace

bool GateConfig::LetsThroughWithoutTerminal(std::string_view account) const {
  return std::find(without_terminal.begin(), without_terminal.end(), account) !=
         without_terminal.end();
}

bool IsPlainAccountName(std::string_view name) {
  // A leading '-' is refused because the recorder gets the name as an argument and could take it
  // for an option.
  if (name.empty() || name.size() > 64 || name.front() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

GateConfig ParseGateConfig(std::string_view text) {
  GateConfig config;
  bool seen_shell = false, seen_recorder = false, seen_without_terminal = false;
  int number = 0;
  while (!text.empty()) {
    // The two std::min calls cover a last line without LF: for "a", find gives npos, `end` becomes
    // 1, and the prefix removed is 1, not 2.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::string at = "line " + std::to_string(number) + ": ";
    // The first `=` divides; later ones belong to the value, so `recorder = /x --a=b` gives the
    // words `/x` and `--a=b`.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw GateError(at + "not `key = value`");
    const std::string key{Trimmed(line.substr(0, equals))};
    const std::vector<std::string> words = Words(line.substr(equals + 1));
    if (words.empty()) throw GateError(at + key + " has no value");
    // Each known key points this at its own flag and an unknown one throws, so it is not null when
    // the test for a repeated key reads it.
    bool* seen = nullptr;
    if (key == "shell") {
      seen = &seen_shell;
      if (words.size() != 1 || words[0].front() != '/') {
        throw GateError(at + "shell takes one absolute path");
      }
      config.shell = words[0];
    } else if (key == "recorder") {
      seen = &seen_recorder;
      if (words[0].front() != '/') throw GateError(at + "recorder begins with an absolute path");
      config.recorder = words;
    } else if (key == "without-terminal") {
      seen = &seen_without_terminal;
      for (const std::string& account : words) {
        if (!IsPlainAccountName(account)) throw GateError(at + "not an account name: " + account);
      }
      config.without_terminal = words;
    } else {
      throw GateError(at + "unknown key '" + key + "'");
    }
    if (*seen) throw GateError(at + key + " is given twice");
    *seen = true;
  }
  // `without-terminal` may be left out: the list then stays empty and no account is let through
  // without a terminal.
  if (!seen_shell) throw GateError("no shell is given");
  if (!seen_recorder) throw GateError("no recorder is given");
  return config;
}

GateConfig LoadGateConfig(const std::filesystem::path& path) {
  const std::string name = path.string() + ": ";
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the type
  // check below then refuses.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw GateError(name + std::strerror(errno));
  struct stat status {};
  std::string text;
  std::string fault;
  // Asks about the open descriptor, not the path, so the file that is checked is the file that is
  // read.
  if (::fstat(fd, &status) != 0) {
    fault = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    fault = "not a regular file";
  } else if (status.st_uid != 0) {
    fault = "not owned by root";
  } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    fault = "writable by group or others";
  } else if (status.st_size > static_cast<off_t>(kLongestFile)) {
    fault = "too long";
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fault = std::strerror(errno);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      if (text.size() > kLongestFile) fault = "too long";
    }
  }
  ::close(fd);
  // Thrown only now, so that the descriptor is already closed whichever check failed.
  if (!fault.empty()) throw GateError(name + fault);
  try {
    return ParseGateConfig(text);
  } catch (const GateError& error) {
    throw GateError(name + error.what());
  }
}

void CheckPrograms(const GateConfig& config, const std::filesystem::path& gate) {
  CheckProgram("the shell", config.shell);
  // The list has a first word, because ParseGateConfig accepts no configuration without a recorder
  // value.
  CheckProgram("the recorder", config.recorder.front());
  std::error_code error;
  // Compares the files, not the spelling of the paths, so a link to the gate is recognised too.
  if (std::filesystem::equivalent(config.shell, gate, error)) {
    throw GateError("the shell " + config.shell.string() + " is this gate itself");
  }
}

}  // namespace quillbex::shell
