// Throughput of the protected-line codec on the lines the logon record writes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "protect/codec_path.h"
#include "protect/protected_line.h"

namespace {

// The line is 60 bytes long, which BM_Memcpy relies on for its fixed buffer.
const std::string kAccessedLine = "      accessed the computer on Wed, Sep 30, 2026 at 11:59 PM";

void BM_ProtectLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quillbex::protect::ProtectLine(kAccessedLine));
  // Counts the 60 bytes of plain text, whatever length the protected form has, so that protecting
  // and restoring are rated on the same basis.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kAccessedLine.size()));
}
BENCHMARK(BM_ProtectLine);

void BM_RestoreLine(benchmark::State& state) {
  // Protected once before the loop, so the timing covers restoring alone.
  const std::string line = quillbex::protect::ProtectLine(kAccessedLine);
  for (auto _ : state) benchmark::DoNotOptimize(quillbex::protect::RestoreLine(line));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kAccessedLine.size()));
}
BENCHMARK(BM_RestoreLine);

// The codec path measured, as the label of each figure.
std::string PathLabel() {
  return std::string(quillbex::protect::CodecPathName(quillbex::protect::ActiveCodecPath()));
}

void BM_ProtectLineInto(benchmark::State& state) {
  state.SetLabel(PathLabel());
  // Kept outside the loop so that each pass can reuse the storage the string already has.
  std::string line;
  for (auto _ : state) {
    quillbex::protect::ProtectLineInto(kAccessedLine, line);
    benchmark::DoNotOptimize(line.data());
    // Makes the compiler treat memory as read and changed here, so the writes into the line's
    // buffer cannot be dropped as unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProtectLineInto);

void BM_RestoreLineInto(benchmark::State& state) {
  state.SetLabel(PathLabel());
  const std::string line = quillbex::protect::ProtectLine(kAccessedLine);
  std::string text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillbex::protect::RestoreLineInto(line, text));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestoreLineInto);

void BM_Memcpy(benchmark::State& state) {
  // Must stay at least as large as kAccessedLine: 60 bytes go into 64, and memcpy checks nothing.
  char copy[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(kAccessedLine.data());
    std::memcpy(copy, kAccessedLine.data(), kAccessedLine.size());
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy);

}  // namespace
