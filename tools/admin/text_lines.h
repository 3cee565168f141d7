#pragma once

// Splitting the plain texts the tool reads, and showing bytes safely in messages.

#include <string>
#include <string_view>
#include <vector>

namespace quillbex::admin {

// Lines as a host program writes them: each ends at LF, a CR right before the LF (or at the
// very end) is dropped, and a last line without LF counts when it is not empty.
std::vector<std::string> SplitInputLines(std::string_view data);

// Lines of a DOS text file: a line ends at CR, a LF right after it is taken too, and 0x1A ends
// the data. A last line without CR counts when it is not empty. Other bytes stay in the line.
std::vector<std::string> SplitDosTextLines(std::string_view data);

// The text in double quotes, with `"`, `\` and every byte outside 0x20-0x7E escaped (\xHH),
// so that a message never carries control bytes to a terminal.
std::string Quoted(std::string_view text);

}  // namespace quillbex::admin
