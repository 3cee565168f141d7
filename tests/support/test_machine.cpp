#include "support/test_machine.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/screen_text.h"

namespace quillbex::testing {

TempDir::TempDir() {
  // Under the build tree: /tmp may be a filesystem without user extended attributes.
  std::filesystem::path base = std::filesystem::current_path() / "test-tmp";
  if (const char* dir = std::getenv("QUILLBEX_TEST_TMPDIR")) base = dir;
  std::filesystem::create_directories(base);
  std::string pattern = (base / "drive-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed in " + base.string());
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::WriteFile(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::ReadFile(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::Exists(const std::string& relative) const {
  return std::filesystem::exists(path_ / relative);
}

TestMachine::TestMachine(TestMachineOptions options) : clock_(options.clock) {
  terminal_ = std::make_unique<host::ScriptedTerminal>(
      host::ParseKeyScript(options.keys, options.machine.keyboard), clock_, &transcript_);
  pc::DosConfig dos;
  dos.drives['C'] = drive_c_.path();
  dos.current_drive = 'C';
  dos.current_directory = options.cwd;
  dos.environment = options.environment;
  dos.command_tail = options.command_tail;
  dos.start_time = options.clock;
  machine_ = std::make_unique<pc::Machine>(options.machine, *terminal_, clock_, clock_store_,
                                           std::move(dos));
}

TestMachine::~TestMachine() = default;

std::string TestMachine::Screen() { return host::ScreenText(machine_->Snapshot()); }

std::string TestMachine::Row(int row) {
  std::istringstream lines(Screen());
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return {};
}

}  // namespace quillbex::testing
