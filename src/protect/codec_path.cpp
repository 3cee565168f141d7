#include "protect/codec_path.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLBEX_X86_PATHS 1
// The C library's feature header is C that GCC also takes as C++; clang does not.
#if !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#define QUILLBEX_LIBC_CPU_FEATURES 1
#include <sys/platform/x86.h>
#endif
#endif

namespace quillbex::protect {
namespace {

constexpr CodecPath kAll[] = {CodecPath::kPortable, CodecPath::kSse2, CodecPath::kAvx2,
                              CodecPath::kAvx512};

#ifdef QUILLBEX_LIBC_CPU_FEATURES
// The C library has asked the processor already, as the program loaded: reading its answer
// keeps the compiler's own feature probe (a constructor issuing several CPUID instructions,
// each a trap to the hypervisor on a virtual machine) out of every start.
bool HasAvx2() {
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(BMI1) &&
         CPU_FEATURE_ACTIVE(POPCNT);
}
bool HasAvx512() {
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
         CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
         CPU_FEATURE_ACTIVE(GFNI) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
         CPU_FEATURE_ACTIVE(POPCNT);
}
#elif defined(QUILLBEX_X86_PATHS)
bool HasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}
bool HasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("gfni") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#endif

bool Runs(CodecPath path) {
  switch (path) {
    case CodecPath::kPortable:
      return true;
#ifdef QUILLBEX_X86_PATHS
    case CodecPath::kSse2:
      return true;  // every x86-64 has it
    case CodecPath::kAvx2:
      return HasAvx2();
    case CodecPath::kAvx512:
      return HasAvx512();
#else
    default:
      return false;
#endif
  }
  return false;
}

[[noreturn]] void RefuseForcedPath(const std::string& name, const char* why) {
  std::fprintf(stderr, "quillbex: QUILLBEX_CODEC_PATH=%s: %s\n", name.c_str(), why);
  std::exit(2);
}

CodecPath ChosenAtStart() {
  if (const char* forced = std::getenv("QUILLBEX_CODEC_PATH"); forced != nullptr) {
    const std::optional<CodecPath> path = CodecPathNamed(forced);
    if (!path) RefuseForcedPath(forced, "not a codec path (portable, sse2, avx2 or avx512)");
    if (!Runs(*path)) RefuseForcedPath(forced, "this processor does not run that path");
    return *path;
  }
  CodecPath best = CodecPath::kPortable;
  for (const CodecPath path : kAll) {
    if (Runs(path)) best = path;
  }
  return best;
}

}  // namespace

namespace codec_path_detail {

std::atomic<int> path_in_use{-1};

// Once, at the first line: QUILLBEX_CODEC_PATH is read only then.
CodecPath ChooseCodecPath() {
  static const CodecPath chosen = [] {
    const CodecPath path = ChosenAtStart();
    int unchosen = -1;
    path_in_use.compare_exchange_strong(unchosen, static_cast<int>(path),
                                        std::memory_order_relaxed);
    return path;
  }();
  const int path = path_in_use.load(std::memory_order_relaxed);
  return path >= 0 ? static_cast<CodecPath>(path) : chosen;
}

}  // namespace codec_path_detail

std::string_view CodecPathName(CodecPath path) {
  switch (path) {
    case CodecPath::kPortable:
      return "portable";
    case CodecPath::kSse2:
      return "sse2";
    case CodecPath::kAvx2:
      return "avx2";
    case CodecPath::kAvx512:
      return "avx512";
  }
  return "portable";
}

std::optional<CodecPath> CodecPathNamed(std::string_view name) {
  for (const CodecPath path : kAll) {
    if (CodecPathName(path) == name) return path;
  }
  return std::nullopt;
}

bool ProcessorRuns(CodecPath path) {
  static const bool runs[] = {Runs(kAll[0]), Runs(kAll[1]), Runs(kAll[2]), Runs(kAll[3])};
  return runs[static_cast<int>(path)];
}

std::vector<CodecPath> PathsThisProcessorRuns() {
  std::vector<CodecPath> paths;
  for (const CodecPath path : kAll) {
    if (ProcessorRuns(path)) paths.push_back(path);
  }
  return paths;
}

bool UseCodecPath(CodecPath path) {
  if (!ProcessorRuns(path)) return false;
  codec_path_detail::ChooseCodecPath();  // a forced path is still checked, as at any start
  codec_path_detail::path_in_use.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

}  // namespace quillbex::protect
