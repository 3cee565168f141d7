#include "logon/data_directory.h"

#include "dos/error_numbers.h"
#include "dos/system_values.h"
#include "dos/yes_no.h"
#include "logon/code_locations.h"
#include "logon/data_file.h"

namespace quillbex::logon {
namespace {

constexpr int kNoticeRow = 20;
constexpr int kNoticeSeconds = 2;
constexpr const char* kDefaultDir = "\\LOGDATA";
constexpr const char* kDirectoryFile = "\\LOGDIR.DAT";  // its first line names DataDir

void ShowNotice(ProgramContext& context, const Text& notice) {
  context.console.MoveCursor(kNoticeRow, NoticeColumn(notice.Length()));
  context.console.PrintText(notice, true);
  context.console.Pause(kNoticeSeconds);
}

// The default directory, made when it is missing; the current directory when it cannot be.
// A \LOGDATA whose lookup fails (a symbolic link off the drive or to nothing) is not one that
// cannot be made: it names a directory that holds the data files, and the root, where no
// access list may stand, must not take its place. The run ends with the making's error.
void UseDefaultDir(ProgramContext& context) {
  Text& data_dir = context.state.DataDir;
  const dos::PathArgument default_dir(kDefaultDir);
  if (context.IsDirectory(kDefaultDir)) {
    data_dir = Text(kDefaultDir) + "\\";
    return;
  }
  const int16_t made = context.file_services.MakeDirectory(default_dir);
  if (made == 0) {
    data_dir = Text(kDefaultDir) + "\\";
    return;
  }
  // Only a name taken by a file, or a directory that truly cannot be made, sends the data
  // files to the root; a \LOGDATA that stands there as a directory, or whose lookup failed,
  // ends the run.
  int16_t attributes = 0;
  const int16_t found = context.file_services.GetAttributes(default_dir, attributes);
  const bool taken_by_file = dos::IsYes(found) && (attributes & pc::attr::kDirectory) == 0;
  if (!taken_by_file && found != static_cast<int16_t>(pc::DosError::kFileNotFound)) {
    dos::RaiseFor(static_cast<pc::DosError>(made));
  }
  context.console.PrintText("Couldn't make subdirectory \\LOGDATA", true);
  context.console.PrintText("Assuming root directory.", true);
  context.console.Pause(kNoticeSeconds);
  data_dir = Text();
}

}  // namespace

int NoticeColumn(int length) {
  const int column = 40 - length / 2;
  return column < 1 ? 1 : column;
}

void ResolveDataDir(ProgramContext& context) {
  console::ProgramUnit unit(at::kDataDirectory);
  console::Console& console = context.console;
  Text& data_dir = context.state.DataDir;
  context.UseColours(context.state.NoticeColours);

  data_dir = dos::EnvValue(context.machine, "LOGDIR");
  if (data_dir.Empty()) {
    // Only a root without the entry has no \LOGDIR.DAT. One that stands there but cannot be
    // read ends the run: taken as missing, it would send the data files to \LOGDATA, where no
    // access list may stand, and so open the door to every name.
    if (!FindDataFile(context, kDirectoryFile)) {
      ShowNotice(context, "LOGDIR.DAT doesn't exist. Assuming directory \\LOGDATA");
      UseDefaultDir(context);
      return;
    }
    context.files.OpenFile(kDirectoryFile, kReadFile, dos::FileMode::kInput);
    data_dir = context.files.ReadFileLine(kReadFile);
    context.files.CloseAllFiles();
    // A first line that names no directory: the file is there but says nothing, so the
    // default directory \LOGDATA is taken, as when no directory is configured anywhere.
    if (data_dir.Empty()) {
      UseDefaultDir(context);
      return;
    }
  }

  // Until the user names an existing directory or asks for the default one.
  bool typed = false;
  for (;;) {
    if (data_dir.Right(1) != "\\") data_dir += "\\";
    if (context.IsDirectory(data_dir)) {
      if (typed) context.state.DataDirFromPrompt.Set();
      ShowNotice(context, "Data directory is set to " + data_dir.Left(data_dir.Length() - 1));
      return;
    }
    console.MoveCursor(kNoticeRow, 1);
    console.PrintText("Directory ", false);
    console.PrintText(data_dir, false);
    console.PrintText(" does not exist.", true);
    data_dir = console.AskField("New directory (ENTER=\\LOGDATA)?");
    if (data_dir.Empty() || data_dir == kDefaultDir) break;
    typed = true;
  }
  UseDefaultDir(context);
}

}  // namespace quillbex::logon
