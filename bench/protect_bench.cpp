// Throughput of the protected-line codec on the lines the logon record writes.

#include <benchmark/benchmark.h>

#include <string>

#include "protect/protected_line.h"

namespace {

const std::string kAccessedLine = "      accessed the computer on Wed, Sep 30, 2026 at 11:59 PM";

void BM_ProtectLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quillbex::protect::ProtectLine(kAccessedLine));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kAccessedLine.size()));
}
BENCHMARK(BM_ProtectLine);

void BM_RestoreLine(benchmark::State& state) {
  const std::string line = quillbex::protect::ProtectLine(kAccessedLine);
  for (auto _ : state) benchmark::DoNotOptimize(quillbex::protect::RestoreLine(line));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kAccessedLine.size()));
}
BENCHMARK(BM_RestoreLine);

}  // namespace
