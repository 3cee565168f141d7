/*
 * Turns text lines into protected lines and back, each command reading its whole input first.
 * Protecting holds its output until every line has passed; restoring writes as it goes, so the
 * lines before a corrupt one are already out.
 */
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

}  // namespace quillbex::admin
