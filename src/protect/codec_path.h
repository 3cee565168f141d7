#pragma once

// The code that protects and restores short lines comes in one form per kind of x86-64
// processor, and a portable one for every processor: the program takes the best one the
// processor has, once, when it first codes a line.
//
// For tests and benchmarks only, QUILLBEX_CODEC_PATH=portable|sse2|avx2|avx512 in the
// environment forces one; a name not known, or a path the processor lacks, ends the program
// with a message (a forced path must never quietly measure or test another).

#include <atomic>
#include <optional>
#include <string_view>
#include <vector>

namespace quillbex::protect {

enum class CodecPath { kPortable, kSse2, kAvx2, kAvx512 };

std::string_view CodecPathName(CodecPath path);
std::optional<CodecPath> CodecPathNamed(std::string_view name);

// Whether this processor (and its operating system) runs the path.
bool ProcessorRuns(CodecPath path);

// Every path this processor runs, the portable one first.
std::vector<CodecPath> PathsThisProcessorRuns();

namespace codec_path_detail {
// The path in use, or -1 until the first line chooses it.
extern std::atomic<int> path_in_use;
CodecPath ChooseCodecPath();
}  // namespace codec_path_detail

// The path in use: QUILLBEX_CODEC_PATH's when set, else the best this processor runs. Read
// at every short line, so kept to one load once chosen.
inline CodecPath ActiveCodecPath() {
  const int path = codec_path_detail::path_in_use.load(std::memory_order_relaxed);
  return path >= 0 ? static_cast<CodecPath>(path) : codec_path_detail::ChooseCodecPath();
}

// For tests: makes `path` the one in use; false (and nothing changed) when the processor
// does not run it.
bool UseCodecPath(CodecPath path);

}  // namespace quillbex::protect
