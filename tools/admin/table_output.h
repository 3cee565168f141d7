#pragma once

// Printing rows of cells as aligned text, as CSV or as JSON.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::admin {

enum class OutputFormat { kText, kCsv, kJson };

// "text", "csv" or "json"; std::nullopt for another word.
std::optional<OutputFormat> ParseOutputFormat(std::string_view word);

struct Table {
  std::vector<std::string> columns;  // CSV header, JSON keys, text header when `text_header`
  std::vector<std::vector<std::optional<std::string>>> rows;  // std::nullopt: no value
  bool text_header = false;
};

// Text: every column but the last padded to its widest cell, two blanks apart, trailing
// blanks dropped, a missing value left blank. CSV: a header line, then one line per row, a
// cell quoted when it holds a comma, a quote or a line end (RFC 4180), a missing value
// empty. JSON: an array of objects, one a line, a missing value null. In every format a byte
// outside printable ASCII is shown as \xHH, so that no control byte reaches a terminal.
void WriteTable(std::ostream& out, OutputFormat format, const Table& table);

// The text with every byte outside 0x20-0x7E and every backslash escaped (\xHH, \\).
std::string Printable(std::string_view text);

}  // namespace quillbex::admin
