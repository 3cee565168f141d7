/*
 * Finds the program file and copies the name limits and the earliest date out of it into the
 * shared state. The search goes from the current directory to DataDir and then to typed paths, so
 * DataDir must be resolved beforehand. Offsets counted from 0 become file positions counted from
 * 1, and each value is read after its own seek.
 */
#include "logon/program_settings.h"

#include <cstdint>

#include "logon/code_locations.h"
#include "logon/settings_block.h"

namespace quillbex::logon {
namespace {

constexpr const char* kProgramFile = "QUILLBEX.EXE";
constexpr int16_t kLimitWhenNotFound = 10;

// Positions in the program file, counted from 1 at its first byte.
constexpr int32_t PositionOf(std::size_t offset) { return static_cast<int32_t>(offset + 1); }
// Offset 204 becomes position 205; without the added 1 each read would take the byte before the
// setting.
constexpr int32_t kMaxFirstLenAt = PositionOf(settings_block::kMaxFirstLen);
constexpr int32_t kMaxLastLenAt = PositionOf(settings_block::kMaxLastLen);
constexpr int32_t kMinMonthAt = PositionOf(settings_block::kMinMonth);
constexpr int32_t kMinDayAt = PositionOf(settings_block::kMinDay);
constexpr int32_t kMinYearAt = PositionOf(settings_block::kMinYear);  // low byte first

int16_t ReadByteAt(dos::Files& files, int32_t position) {
  files.SeekFile(kReadFile, position);
  return files.ReadFileBytes(kReadFile, 1).FirstCode();  // 0 to 255, never negative
}

}  // namespace

void ReadProgramSettings(ProgramContext& context) {
  console::ProgramUnit unit(at::kProgramSettings);
  console::Console& console = context.console;
  SharedState& state = context.state;
  context.UseColours(state.NoticeColours);

  Text program_file = kProgramFile;
  if (!context.FileExists(program_file)) {
    program_file = state.DataDir + kProgramFile;
    if (!context.FileExists(program_file)) {
      console.MoveCursor(23, 1);
      console.PrintText("QUILLBEX.EXE not found in either current directory or data-directory",
                        true);
      for (;;) {
        Text path = console.ReadLine("Input path (Enter=quit) ");
        if (path.Empty()) {
          // Limits of 0 would refuse every name, so giving up still stores usable ones; MinMonth
          // keeps its 0, which means no earliest date.
          state.MaxFirstLen = kLimitWhenNotFound;
          state.MaxLastLen = kLimitWhenNotFound;
          return;
        }
        // The file name is appended directly, so C:\LOGON needs its backslash to give
        // C:\LOGON\QUILLBEX.EXE.
        if (path.Right(1) != "\\") path += "\\";
        program_file = path + kProgramFile;
        if (context.FileExists(program_file)) break;
        console.PrintText("Not found there, either", true);
      }
    }
  }

  dos::Files& files = context.files;
  files.OpenFile(program_file, kReadFile, dos::FileMode::kBinary);
  state.MaxFirstLen = ReadByteAt(files, kMaxFirstLenAt);
  state.MaxLastLen = ReadByteAt(files, kMaxLastLenAt);
  state.MinMonth = ReadByteAt(files, kMinMonthAt);
  state.MinDay = ReadByteAt(files, kMinDayAt);
  // The year fills two bytes, at positions 480 and 481, so it is read as a signed integer and not
  // through ReadByteAt.
  files.SeekFile(kReadFile, kMinYearAt);
  state.MinYear = files.ReadFileInteger(kReadFile);
  files.CloseAllFiles();
  context.UseColours(state.NormalColours);
}

}  // namespace quillbex::logon
