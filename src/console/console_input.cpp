// The console's input operations: line and field input, key polls and pauses.

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_state.h"
#include "console/line_editor.h"

namespace quillbex::console {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// One field of a typed line; nothing when more than the end of the line follows it.
std::optional<std::string> SplitField(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (Blank(line[i]) || line[i] == '\n')) ++i;
  if (i < line.size() && line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    size_t rest = close + 1;
    while (rest < line.size() && Blank(line[rest])) ++rest;
    if (rest < line.size()) return std::nullopt;
    return std::string(line.substr(i + 1, close - i - 1));
  }
  const size_t comma = line.find(',', i);
  if (comma != std::string_view::npos) return std::nullopt;
  std::string_view field = line.substr(i);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

}  // namespace

Text Console::ReadLine(const Text& prompt) {
  ServePending();
  if (!prompt.Empty()) PrintItem(prompt.View(), false);
  return LineEditor(*state_).Run();
}

Text Console::AskField(const Text& prompt) {
  ServePending();
  for (;;) {
    if (!prompt.Empty()) PrintItem(prompt.View(), false);
    const Text line = LineEditor(*state_).Run();
    if (std::optional<std::string> field = SplitField(line.View())) return Text(*field);
    PrintItem({}, true);
    PrintItem("Redo from start", true);
  }
}

Text Console::PollKey() {
  ServePending();
  pc::KeyboardBios& keyboard = machine_.keyboard();
  if (!keyboard.CheckKey()) return {};
  const uint16_t key = keyboard.ReadKey();
  const auto character = static_cast<char>(key & 0xFF);
  if (character != 0) return Text(std::string_view(&character, 1));
  const char special[2] = {0, static_cast<char>(key >> 8)};
  return Text(std::string_view(special, 2));
}

void Console::Pause(int32_t seconds) {
  ServePending();
  if (seconds < 0) return;
  State& s = *state_;
  const auto whole_seconds = static_cast<uint64_t>(seconds);
  const uint64_t limit = 18 * whole_seconds + (whole_seconds + 2) / 5;
  s.key_made = false;
  s.ticks = 0;
  const pc::WaitKind kind = seconds == 0 ? pc::WaitKind::kKey : pc::WaitKind::kPause;
  s.Show();
  // The key that ends the pause is not taken: it stays for the next input.
  for (;;) {
    // Without a time limit the program waits for a key: the keyboard may type the next one.
    if (seconds == 0) machine_.ServiceInterrupts(pc::Machine::KeyDemand::kKeyPress);
    if (s.key_made || s.filter.AnyPending()) break;
    if (seconds > 0 && s.ticks >= limit) break;
    // The process sleeps until a key or the end of the pause.
    machine_.Halt(kind, seconds == 0 ? pc::Machine::kUntilKey : limit - s.ticks);
  }
}

}  // namespace quillbex::console
