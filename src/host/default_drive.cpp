#include "host/default_drive.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "logon/data_file_names.h"
#include "protect/byte_span.h"

namespace quillbex::host {
namespace {

// An unset, empty or relative HOME gives way to the password database's entry for the real user
// id.
std::filesystem::path Home() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  throw std::runtime_error("cannot tell the home directory (HOME is not set)");
}

// An XDG base directory: the variable when it holds an absolute path, else the fallback
// below the home directory.
std::filesystem::path BaseDirectory(const char* variable, const char* below_home) {
  // Home() is reached only when the variable is of no use, so an absolute value works even where
  // no home directory can be told.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  return Home() / below_home;
}

}  // namespace

std::vector<uint8_t> ProgramFileImage(const ProgramSettings& settings) {
  std::string bytes(logon::settings_block::kProgramFileSize, '\0');
  logon::settings_block::Write(bytes, settings);
  return {bytes.begin(), bytes.end()};
}

std::filesystem::path UserDataDirectory() { return BaseDirectory("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path UserStateDirectory() {
  return BaseDirectory("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path DefaultDrivePath() { return UserDataDirectory() / "quillbex" / "drive_c"; }
std::filesystem::path ClockOffsetPath() {
  return UserStateDirectory() / "quillbex" / "clock-offset";
}

void LayOutDefaultDrive(const std::filesystem::path& directory) {
  std::error_code error;
  if (std::filesystem::exists(directory, error)) return;
  std::filesystem::create_directories(directory, error);
  if (error) {
    throw std::runtime_error("cannot make the default drive C: " + directory.string() + ": " +
                             error.message());
  }
  const std::vector<uint8_t> image = ProgramFileImage();
  std::ofstream out(directory / logon::data_file::kProgramFile, std::ios::binary | std::ios::trunc);
  const std::string_view bytes = protect::CharView(image);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write the program file into the default drive C: " +
                             directory.string());
  }
}

}  // namespace quillbex::host
