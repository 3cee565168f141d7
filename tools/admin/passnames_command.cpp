/*
 * Takes two pass-names, checks them and writes them as two protected lines into one file. The
 * command's action turns the parsed arguments into an optional pair and calls RunPassNames, which
 * falls back to ReadPassNames when no pair was given: prompts without echo on a terminal, or two
 * lines of other input. PassNameProblem then judges both names, and the file is replaced after
 * both have passed. Failures while reading are thrown as AdminError, while a refused name is told
 * through Io and returned as a status.
 */
#include "admin/passnames_command.h"

#include <termios.h>
#include <unistd.h>

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/text_checks.h"
#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {

namespace {

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
 public:
  // saved_ is declared before active_, so it is zeroed first and then filled by tcgetattr here;
  // the other way round its initialiser would wipe the settings just read. When standard input is
  // no terminal the call fails, active_ is false and the destructor restores nothing.
  EchoOff() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops input typed but not yet read, so keys pressed before the echo went off
    // do not become part of the secret.
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_;
};

std::string AskSecret(const Io& io, const char* prompt) {
  io.err << prompt << std::flush;
  std::string line;
  {
    // The inner block ends the guard's life as soon as the line is read, so the echo is back
    // before AskSecret returns.
    EchoOff echo_off;
    std::getline(io.in, line);
  }
  // The Enter that ended the answer was not echoed, so the line on the screen is ended here.
  io.err << '\n';
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

PassNames ReadPassNames(const Io& io) {
  if (io.interactive) {
    PassNames names;
    names.first = AskSecret(io, "First pass-name: ");
    // At the end of input both answers are empty and so equal; RunPassNames refuses the empty name
    // afterwards.
    if (AskSecret(io, "First pass-name again: ") != names.first) {
      throw AdminError(kExitRefused, "the first pass-name was not typed the same twice");
    }
    names.second = AskSecret(io, "Second pass-name: ");
    if (AskSecret(io, "Second pass-name again: ") != names.second) {
      throw AdminError(kExitRefused, "the second pass-name was not typed the same twice");
    }
    return names;
  }
  const std::vector<std::string> lines = SplitInputLines(ReadAll(io.in));
  if (lines.size() != 2) {
    throw AdminError(kExitUsage,
                     "standard input must hold the two pass-names, one a line; it "
                     "holds " +
                         std::to_string(lines.size()) + " lines");
  }
  return {lines[0], lines[1]};
}

// Why this pass-name cannot serve at the name prompt it is typed at.
std::optional<std::string> PassNameProblem(const std::string& pass_name, const char* prompt) {
  if (pass_name.empty()) {
    return std::string("it is empty, and the logon program never takes an empty ") + prompt;
  }
  if (auto problem = ProtectionProblem(pass_name, false)) return problem;
  return TypingProblem(pass_name);
}

}  // namespace

int RunPassNames(const Io& io, const std::filesystem::path& file,
                 const std::optional<PassNames>& given) {
  const PassNames names = given ? *given : ReadPassNames(io);
  // The status is gathered instead of returned at once, so a user with two bad names hears of both
  // in one run.
  int status = kExitSuccess;
  if (const auto problem = PassNameProblem(names.first, "first name")) {
    io.Message("refused the first pass-name: " + *problem);
    status = kExitRefused;
  }
  if (const auto problem = PassNameProblem(names.second, "last name")) {
    io.Message("refused the second pass-name: " + *problem);
    status = kExitRefused;
  }
  if (status != kExitSuccess) {
    io.Message(file.string() + " is left as it was");
    return status;
  }
  if (LettersOnly(names.first)) {
    io.Warning(
        "the first pass-name is made of letters only, so it can also be typed as an "
        "ordinary first name, and the logon program takes a first name equal to the "
        "first pass-name without its length and letter checks");
  }
  const std::vector<std::string> lines{protect::ProtectLine(names.first),
                                       protect::ProtectLine(names.second)};
  ReplaceFile(file, protect::JoinProtectedLines(lines),
              {.mode = kProtectedFileMode, .dos_attributes = kProtectedFileAttributes});
  return kExitSuccess;
}

namespace {

struct PassNamesArguments {
  std::string file;
  std::string first;
  std::string second;
};

}  // namespace

void AddPassNamesCommand(CommandTable& table) {
  auto args = std::make_shared<PassNamesArguments>();
  auto* passnames = AddCommand(
      table.App(), "passnames", "Write the pass-name file PASS.WRD",
      "Writes the two pass-names to the pass-name file PASS.WRD. Without FIRST and SECOND they "
      "are read from standard input, one a line, or asked for without echo on a terminal; on "
      "the command line other users of the host can see them in the process list. Refuses an "
      "empty pass-name, one the file cannot carry and one that cannot be typed at the name "
      "prompts; warns when the first pass-name could also be typed as an ordinary first name. "
      "Put -- before pass-names that begin with -.",
      "  quillbex-admin passnames /var/lib/quillbex/drive_c/LOGDATA/PASS.WRD");
  passnames->add_option("FILE", args->file, "The pass-name file (PASS.WRD)")->required();
  auto* first = passnames->add_option("FIRST", args->first, "The first pass-name");
  auto* second = passnames->add_option("SECOND", args->second, "The second pass-name");
  table.Add(passnames, [args, first, second](const Io& io) {
    // Positionals fill in order, so a single pass-name lands in FIRST and leaves the counts at 1
    // and 0.
    if (first->count() != second->count()) {
      io.Message("passnames: give both pass-names or neither");
      return kExitUsage;
    }
    RefuseToWriteThroughLink(args->file);
    std::optional<PassNames> given;
    // The count decides, not the text: an empty argument is still a given pass-name and gets
    // refused, where a test for an empty string would start asking for one.
    if (first->count() > 0) given = PassNames{args->first, args->second};
    return RunPassNames(io, ResolveDosFile(args->file), given);
  });
}

}  // namespace quillbex::admin
