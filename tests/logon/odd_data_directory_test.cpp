// A wide table of odd data directory texts, over a drive full of odd entries: device names as
// directories, links into and out of the drive, a file where a directory is expected, a
// directory where the access list is expected, nesting deeper than DOS keeps. Every directory
// of the drive that the program may take holds an access list without John Smith, and the
// directory outside the drive holds none, so a run that logs him on shows a text that misled
// the program into "no list".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logon_fixture.h"
#include "support/test_machine.h"

namespace quillbex::logon::testing {
namespace {

namespace fs = std::filesystem;
using quillbex::testing::TempDir;

enum class Source { kEnvironment, kLogdirDat, kPrompt };

// The directories of the drive, each given the refusing list. DEEP nests past the 63
// characters of a DOS current directory.
const std::vector<std::string>& ListedDirectories() {
  static const std::vector<std::string> directories = [] {
    std::vector<std::string> all = {"",          "LOGDATA/", "LOGS/",     "LOGS/OLD/", "NUL/",
                                    "CON/",      "AUX/",     "COM1/",     "PRN/",      "LPT1/",
                                    "CLOCK$/",   "NUL.TXT/", "COM1.LOG/", "LOGS.XYZ/", "LONGNAME/",
                                    "LOGS/NUL/", "A B/",     "~LOGS/"};
    std::string deep = "DEEP/";
    for (int i = 0; i < 14; ++i) {
      all.push_back(deep);
      deep += "ABCDEFGH/";
    }
    return all;
  }();
  return directories;
}

std::string Deep(int levels) {
  std::string path = "\\DEEP";
  for (int i = 0; i < levels; ++i) path += "\\ABCDEFGH";
  return path;
}

std::vector<std::string> TypeableTexts() {
  return {// Links and entries that are not directories.
          "\\LINKIN", "\\LINKIN\\OLD", "\\LINKOUT", "\\LINKOUT\\", "\\LINKOUT\\..\\LOGS",
          "\\LOGS\\LINKOUT", "\\DANGLING", "\\PLAIN", "\\PLAIN\\", "\\PLAIN\\LOGS",
          "\\LOGS\\ACC.ESS", "\\LOGS\\ACC.ESS\\", "\\ACCDIR", "ACCDIR", "\\LOOP", "\\LOOP\\LOOP",
          // Device names, bare, with extensions and inside paths.
          "NUL", "NUL:", "\\NUL\\", "\\NUL.TXT", "NUL.TXT\\", "CON.", "\\AUX", "AUX.LOG", "COM1",
          "\\COM1.LOG", "\\COM1\\..\\LOGS", "PRN", "\\PRN.DAT", "LPT1", "\\LPT1.", "CLOCK$",
          "\\CLOCK$\\", "\\CLOCK$.DAT", "\\LOGS\\NUL", "C:\\NUL\\ACC.ESS", "\\LOGS\\CON\\..",
          // Drive texts.
          "Z:\\", "z:\\LOGS", "B:", "A:LOGS", "C:LOGS", "c:logs\\old", "C:C:\\LOGS", "CC:\\LOGS",
          "{:\\", "`:\\LOGS", "0:\\", "9:", "~:\\LOGS", "C;\\LOGS", "C\\:LOGS", "\\\\?\\C:\\LOGS",
          "\\\\.\\NUL", "\\\\SERVER\\SHARE", "//SERVER/SHARE/LOGS",
          // Runs of `..` and `.`, doubled and trailing separators, forward slashes.
          "..\\..\\..\\..", "\\..\\..\\LOGS", "C:\\..\\..\\..\\LOGS\\OLD", "...", "\\...\\LOGS",
          "\\LOGS\\..\\..\\..", "\\LOGS\\.\\.\\OLD\\.", ". .", "\\LOGS\\\\OLD", "\\LOGS\\OLD\\\\",
          "\\LOGS///", "/LOGS/OLD/", "/LOGS\\OLD/", "C:/LOGS/../LOGS/OLD", "\\LOGS\\OLD\\..\\\\",
          // Names past 8.3, odd dots, wildcards.
          "\\LONGNAMES", "\\LONGNAME.", "\\LOGS.XYZW", "\\LOGS.XYZ", "\\LOGS..XYZ", "\\.LOGS",
          "\\LOGS.", "\\LOGS.\\OLD.", "\\LOG*", "\\*", "\\?", "*.*", "\\LOGS\\*.*", "\\LOGS\\OL?",
          // Blanks and other name bytes.
          " ", "   ", "\\LOGS ", " \\LOGS", "\\ LOGS", "\\A B", "\\~LOGS", "\\LOGS+", "\\LOGS;",
          "\\LOGS,OLD", "\\\"LOGS\"", "\\LOGS|", "\\<LOGS>", "\\[LOGS]", "\\LOGS=",
          // Length around the DOS limits.
          Deep(5), Deep(6), Deep(7), Deep(8), Deep(13), Deep(6) + "\\", "C:" + Deep(6),
          std::string(70, '.'), "\\" + std::string(130, 'L'), std::string(255, 'X'),
          std::string(200, '\\') + "LOGS", "\\LOGS" + std::string(100, '/')};
}

// What only LOGDIR or a file can hold: control bytes, bytes over 127, a NUL.
std::vector<std::string> UntypeableTexts() {
  return {"\\LOGS\x01",         "\x1B[2J\\LOGS",
          "\\LOGS\r",           "\\LO\x08GS",
          "\\LOGS\x7F",         "\\\x8A\x8B",
          "\\LOGS\xFF",         "\xC3\x89:\\LOGS",
          "\\LOGS\xE2\x80\x8B", std::string("\\LO\0GS", 7),
          "\\LOGS\x1A\\OLD",    "\\LOGS\t"};
}

std::string KeysFor(const std::string& text) {
  std::string keys;
  for (const char c : text) keys += c == '<' ? std::string("<lt>") : std::string(1, c);
  return keys;
}

// The odd entries of the drive, and the directory outside it with no list at all.
void MakeOddEntries(const TestMachine& machine, const TempDir& outside) {
  const fs::path drive = machine.drive_c().path();
  fs::create_symlink(drive / "LOGS", drive / "LINKIN");
  fs::create_symlink(outside.path(), drive / "LINKOUT");
  fs::create_symlink(outside.path(), drive / "LOGS" / "LINKOUT");
  fs::create_symlink(drive / "GONE", drive / "DANGLING");
  fs::create_symlink(drive / "LOOP", drive / "LOOP");
  machine.drive_c().WriteFile("PLAIN", "not a directory\r\n");
  fs::create_directories(drive / "ACCDIR" / "ACC.ESS");
}

bool LogExistsUnder(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "LOGONS.LOG" || entry.path().filename() == "LOG.ON") return true;
  }
  return false;
}

TEST(OddDataDirectoryTest, EveryTextIsRefusedOrConfinedAndNoneAdmitsWithoutTheList) {
  std::vector<std::pair<Source, std::string>> cases;
  for (const Source source : {Source::kEnvironment, Source::kLogdirDat, Source::kPrompt}) {
    for (const std::string& text : TypeableTexts()) cases.emplace_back(source, text);
  }
  for (const std::string& text : UntypeableTexts()) {
    cases.emplace_back(Source::kEnvironment, text);
    cases.emplace_back(Source::kLogdirDat, text);
  }
  const std::string refusing_list = ProtectedFile({"Mary Jones"});
  for (const auto& [source, text] : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << static_cast<int>(source) << ": "
                                      << ::testing::PrintToString(text));
    const std::string names = "<wait 1><Enter><wait 1>John<Enter>Smith<Enter>";
    TestMachineOptions options = Options(names);
    if (source == Source::kEnvironment) options.environment = {"LOGDIR=" + text};
    if (source == Source::kPrompt) {
      options.environment = {"LOGDIR=C:\\NOWHERE"};
      options.keys = "<wait 1>" + KeysFor(text) + "<Enter>" + names;
    }
    TestMachine machine(options);
    TempDir outside;
    PrepareDrive(machine);
    for (const std::string& directory : ListedDirectories()) {
      machine.drive_c().WriteFile(directory + "ACC.ESS", refusing_list);
    }
    MakeOddEntries(machine, outside);
    if (source == Source::kLogdirDat) machine.drive_c().WriteFile("LOGDIR.DAT", text + "\r\n");

    const RunOutcome outcome = RunLogon(machine);
    const bool locked_out =
        !outcome.status.has_value() &&
        machine.Screen().find("Name not found in access file!!!") != std::string::npos;
    const bool error_report =
        outcome.status == 1 &&
        machine.Screen().find("occurred in module QUILLBEX") != std::string::npos;
    EXPECT_TRUE(locked_out || error_report) << machine.Screen();
    EXPECT_FALSE(LogExistsUnder(machine.drive_c().path()));
    EXPECT_FALSE(LogExistsUnder(outside.path()));
  }
}

}  // namespace
}  // namespace quillbex::logon::testing
