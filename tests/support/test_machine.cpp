/*
 * Sets up a whole emulated machine for a test and lets the test look at its files and screen.
 * TempDir supplies a host directory that becomes drive C:, and the key script feeds a terminal
 * which watches each frame on its way through. From those frames and the typed bytes the terminal
 * works out which screen stood before the closing title. Screen and Row read the machine's present
 * state instead, through a fresh snapshot.
 */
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
  // mkdtemp creates only the last path component and writes the chosen name over the X characters,
  // so the parent must exist and the string must be writable.
  std::string pattern = (base / "drive-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed in " + base.string());
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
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

namespace {

// A screen of nothing but blanks on light grey: the title screen as it begins.
bool ClearedForTitle(const pc::Frame& frame) {
  for (const pc::Cell& cell : frame.cells) {
    if (cell.character != ' ' || cell.attribute != 0x70) return false;
  }
  return true;
}

}  // namespace

// Remembers the screen shown just before each title screen began, and whether keys were typed
// before and since.
class TestMachine::ObservingTerminal : public host::ScriptedTerminal {
 public:
  using host::ScriptedTerminal::ScriptedTerminal;

  void Show(const pc::Frame& frame) override {
    // A title begins at the change from a screen with content to a cleared one, so repeated blank
    // frames or a blank first frame do not count. The test must run before shown_ is replaced
    // below.
    if (ClearedForTitle(frame) && shown_ && !ClearedForTitle(*shown_)) {
      before_title_ = shown_;
      // keyed_ is never reset, so this covers keys typed at any time before the title;
      // keyed_since_title_ starts afresh with each one.
      keyed_before_title_ = keyed_;
      keyed_since_title_ = false;
    }
    shown_ = frame;
    host::ScriptedTerminal::Show(frame);
  }
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake intake) override {
    std::vector<uint8_t> bytes = host::ScriptedTerminal::TakeTypedBytes(intake);
    if (!bytes.empty()) keyed_ = keyed_since_title_ = true;
    return bytes;
  }
  // The screen before the closing title: the last title came after keys and none since.
  std::optional<pc::Frame> BeforeClosingTitle() const {
    // A title shown before any key is the opening one, and a title followed by keys was not the
    // last step of the run.
    if (!before_title_ || !keyed_before_title_ || keyed_since_title_) return std::nullopt;
    return before_title_;
  }

 private:
  std::optional<pc::Frame> shown_;
  std::optional<pc::Frame> before_title_;
  bool keyed_ = false;
  bool keyed_before_title_ = false;
  bool keyed_since_title_ = false;
};

host::ScriptedTerminal& TestMachine::terminal() { return *terminal_; }

std::optional<pc::Frame> TestMachine::ScreenBeforeClosingTitle() const {
  return terminal_->BeforeClosingTitle();
}

TestMachine::TestMachine(TestMachineOptions options) : clock_(options.clock) {
  terminal_ = std::make_unique<ObservingTerminal>(
      host::ParseKeyScript(options.keys, options.machine.keyboard), clock_, &transcript_,
      options.transcript_format);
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

// Defined here because ObservingTerminal is incomplete in the header, and unique_ptr needs the
// complete type to delete it.
TestMachine::~TestMachine() = default;

std::string TestMachine::Screen() { return host::ScreenText(machine_->Snapshot()); }

std::string TestMachine::Row(int row) {
  std::istringstream lines(Screen());
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  // A row number outside the screen gives an empty string, the same as a blank row.
  return {};
}

}  // namespace quillbex::testing
