#include "admin/log_generations.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "admin/admin_error.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

// Generations beyond this number are no names of ours.
constexpr int kLargestGeneration = 9999;

}  // namespace

std::string GenerationName(std::string_view log_name, int number, bool compressed) {
  return std::string(log_name) + "." + std::to_string(number) +
         (compressed ? std::string(kCompressedSuffix) : "");
}

std::optional<LogGeneration> ParseGenerationName(std::string_view file_name,
                                                 std::string_view log_name) {
  const std::string upper = protect::AsciiUpper(std::string(file_name));
  const std::string prefix = protect::AsciiUpper(std::string(log_name)) + ".";
  if (!std::string_view(upper).starts_with(prefix)) return std::nullopt;
  std::string_view rest = std::string_view(file_name).substr(prefix.size());
  LogGeneration generation;
  if (protect::AsciiUpper(rest).ends_with(protect::AsciiUpper(kCompressedSuffix))) {
    generation.compressed = true;
    rest.remove_suffix(kCompressedSuffix.size());
  }
  // Digits only, without a leading zero: one name for each number.
  if (rest.empty() || rest.size() > 4 || rest.front() == '0' ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::from_chars(rest.data(), rest.data() + rest.size(), generation.number);
  if (generation.number > kLargestGeneration) return std::nullopt;
  return generation;
}

std::vector<LogGeneration> FindGenerations(const fs::path& directory, std::string_view log_name) {
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) {
    throw AdminError(kExitUsage,
                     directory.string() + ": cannot read the directory: " + error.message());
  }
  std::map<int, LogGeneration, std::greater<>> found;
  for (const fs::directory_entry& entry : entries) {
    auto generation = ParseGenerationName(entry.path().filename().string(), log_name);
    if (!generation) continue;
    generation->path = entry.path();
    const auto [place, added] = found.emplace(generation->number, *generation);
    if (!added && generation->compressed) place->second = *generation;
  }
  std::vector<LogGeneration> oldest_first;
  for (auto& [number, generation] : found) oldest_first.push_back(std::move(generation));
  return oldest_first;
}

}  // namespace quillbex::admin
