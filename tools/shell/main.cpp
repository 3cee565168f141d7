// quillbex-shell: the logon recorder's gate as an account's login shell.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/gate.h"

namespace {

quillbex::shell::GateSettings Settings() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
#ifdef QUILLBEX_GATE_BESIDE_PROGRAM
  if (error) return {"/nonexistent/gate.conf", "/nonexistent/log", self};
  // The tests' build: its configuration and log socket lie beside the program, so that each
  // test has a gate of its own in a directory of its own.
  return {self.parent_path() / "gate.conf", self.parent_path() / "log", self};
#else
  return {"/etc/quillbex/gate.conf", "/dev/log", self};
#endif
}

}  // namespace

int main(int argc, char** argv) {
  quillbex::shell::IgnoreSignalKeys();  // first of all: no key may break out of the gate
  return quillbex::shell::RunGate(Settings(), std::vector<std::string>(argv, argv + argc));
}
