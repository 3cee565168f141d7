#include "admin/line_commands.h"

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

// Restores protected lines onto `out`, each followed by LF, up to the first corrupt one.
int WriteRestored(const Io& io, const std::string& source, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto text = protect::RestoreLine(lines[i]);
    if (!text) {
      // Flushed first, so that the restored lines go out ahead of the message on the other stream.
      io.out.flush();
      io.Message(source + ": line " + std::to_string(i + 1) +
                 " is corrupt: it restores to no text");
      return kExitRefused;
    }
    io.out << *text << '\n';
  }
  return kExitSuccess;
}

}  // namespace

int RunProtect(const Io& io) {
  const std::vector<std::string> lines = SplitInputLines(ReadAll(io.in));
  std::string output;
  int status = kExitSuccess;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto problem = ProtectionProblem(lines[i], true)) {
      io.Message("line " + std::to_string(i + 1) + " cannot be protected: " + *problem);
      status = kExitRefused;
      // Goes on to the next line, so that one run names every refused line.
      continue;
    }
    output += protect::ProtectLine(lines[i]);
    output += "\r\n";
  }
  if (status != kExitSuccess) {
    io.Message("nothing was written");
    return status;
  }
  io.out << output;
  return kExitSuccess;
}

int RunRestore(const Io& io) {
  // The name only labels the message; the bytes come from `io.in`.
  return WriteRestored(io, "standard input", protect::SplitProtectedLines(ReadAll(io.in)));
}

void AddLineCommands(CommandTable& table) {
  auto* protect = AddCommand(
      table.App(), "protect", "Protect lines of text (standard input to standard output)",
      "Reads lines of text on standard input (ending at LF, a CR before it dropped) and writes "
      "each as a protected line followed by CR LF. Refuses, naming the line, a text that "
      "would not come back as it went in: a byte of 0x80 or above, a run of more than 127 "
      "blanks, a zero byte before a single blank, or a protected form holding CR LF.",
      "  printf 'John Smith\\n' | quillbex-admin protect > ACC.ESS");
  table.Add(protect, RunProtect);
  auto* restore = AddCommand(
      table.App(), "restore", "Restore a protected file (standard input to standard output)",
      "Reads a protected file on standard input (lines end only at CR LF) and writes each line "
      "restored, followed by LF. Stops at the first corrupt line, naming it.",
      "  quillbex-admin restore < ACC.ESS");
  table.Add(restore, RunRestore);
}

}  // namespace quillbex::admin
