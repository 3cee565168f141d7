#pragma once

// Where the program keeps its things on the host when no --drive names drive C:, and where the
// machine's own state lives between runs.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "logon/settings_block.h"

namespace quillbex::host {

using ProgramSettings = logon::settings_block::Values;

inline constexpr ProgramSettings kDefaultProgramSettings = logon::settings_block::kDefaults;

// The program file QUILLBEX.EXE as laid out on a new drive: zero bytes with the settings block.
std::vector<uint8_t> ProgramFileImage(const ProgramSettings& settings = kDefaultProgramSettings);

// $XDG_DATA_HOME (when absolute), else $HOME/.local/share; likewise $XDG_STATE_HOME and
// $HOME/.local/state. Throws std::runtime_error when neither is known.
std::filesystem::path UserDataDirectory();
std::filesystem::path UserStateDirectory();

// <data>/quillbex/drive_c and <state>/quillbex/clock-offset.
std::filesystem::path DefaultDrivePath();
std::filesystem::path ClockOffsetPath();

// Lays out the default drive on first use: when `directory` does not exist yet, makes it and
// writes QUILLBEX.EXE into it. An existing directory is left as it is. Throws
// std::runtime_error with the reason when the directory cannot be made or written.
void LayOutDefaultDrive(const std::filesystem::path& directory);

}  // namespace quillbex::host
