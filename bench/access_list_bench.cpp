// A whole headless logon against an access list of N names, the person's name on the last
// line: the list is read, restored and compared one line at a time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/clock_store.h"
#include "host/key_script.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "logon/program.h"
#include "logon/settings_block.h"
#include "pc/kernel/host_attributes.h"
#include "pc/machine.h"
#include "protect/protected_line.h"

namespace {

using namespace quillbex;

// The number is written in base 26 after the "A", lowest digit first, with 0 to 25 as 'a' to 'z'.
// So 1 gives "Ab Smith", 26 gives "Aab Smith" and 27 gives "Abb Smith". The last digit written is
// never zero, so no two numbers share a name, and none can spell "John Smith".
std::string NameFor(int i) {
  std::string first = "A";
  for (int n = i; n > 0; n /= 26) first += static_cast<char>('a' + n % 26);
  return first + " Smith";
}

void BM_LogonAgainstAccessList(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  std::string pattern = (std::filesystem::current_path() / "bench-drive-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the path is taken from pattern only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path drive = pattern;
  std::filesystem::create_directories(drive / "LOGDATA");
  std::string program;
  logon::settings_block::Write(program, {15, 20, 1, 1, 2025});
  std::ofstream(drive / "QUILLBEX.EXE", std::ios::binary) << program;
  {
    // The inner scope closes the list, and so flushes it, before a logon reads it.
    std::ofstream list(drive / "LOGDATA" / "ACC.ESS", std::ios::binary);
    for (int i = 0; i < names; ++i) list << protect::ProtectLine(NameFor(i + 1)) << "\r\n";
    list << protect::ProtectLine("John Smith") << "\r\n";
  }
  for (auto _ : state) {
    // Building the machine and deleting the logs of the run before stay outside the timing. Each
    // pass thus starts from the same files, time and unread keys.
    state.PauseTiming();
    std::filesystem::remove(drive / "LOGDATA" / "LOGONS.LOG");
    std::filesystem::remove(drive / "LOGDATA" / "LOG.ON");
    host::VirtualClock clock({2026, 12, 22, 9, 5, 0, 0});
    host::MemoryClockStore store;
    host::ScriptedTerminal terminal(
        host::ParseKeyScript("John<Enter>Smith<Enter>", pc::KeyboardKind::k101), clock);
    pc::DosConfig dos;
    dos.drives['C'] = drive;
    dos.start_time = clock.LocalTime();
    pc::Machine machine({}, terminal, clock, store, dos);
    state.ResumeTiming();
    if (logon::RunProgram(machine) != 0) state.SkipWithError("the logon did not end normally");
  }
  // The extra item is the "John Smith" line after the generated names.
  state.SetItemsProcessed(state.iterations() * (names + 1));
  std::filesystem::remove_all(drive);
}
BENCHMARK(BM_LogonAgainstAccessList)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
