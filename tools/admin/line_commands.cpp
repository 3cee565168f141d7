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
      io.out.flush();
      io.Message(source + ": line " + std::to_string(i + 1) +
                 " is corrupt: it restores to no text");
      return kExitRefused;
    }
    io.out << *text << '\n';
  }
  return kExitSuccess;
}

constexpr std::string_view kAccessedLineStart = "      accessed the computer on ";

bool IsAccessedLine(std::string_view protected_line) {
  const auto text = protect::RestoreLine(protected_line);
  return text && text->starts_with(kAccessedLineStart);
}

// The protected lines of a LOG.ON, record by record. A name line can hold the bytes CR LF
// (the first pass-name is logged unchecked), so its pieces are joined again up to the piece
// that is the record's accessed line, whose letters never form CR LF.
std::vector<std::string> LogLines(std::string_view data) {
  const std::vector<std::string> pieces = protect::SplitProtectedLines(data);
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < pieces.size()) {
    std::size_t accessed = i + 1;
    while (accessed < pieces.size() && !IsAccessedLine(pieces[accessed])) ++accessed;
    if (accessed == pieces.size()) {  // no accessed line follows: the pieces as they are
      lines.insert(lines.end(), pieces.begin() + static_cast<std::ptrdiff_t>(i), pieces.end());
      break;
    }
    std::string name = pieces[i];
    for (std::size_t j = i + 1; j < accessed; ++j) name += "\r\n" + pieces[j];
    lines.push_back(std::move(name));
    lines.push_back(pieces[accessed]);
    i = accessed + 1;
  }
  return lines;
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
  return WriteRestored(io, "standard input", protect::SplitProtectedLines(ReadAll(io.in)));
}

int RunLog(const Io& io, const std::filesystem::path& log_file) {
  return WriteRestored(io, log_file.string(), LogLines(ReadExistingFile(log_file)));
}

}  // namespace quillbex::admin
