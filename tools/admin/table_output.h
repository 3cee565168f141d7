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

// The same, a row at a time, for tables too long to keep: text takes the widths of its columns
// from the first kMeasuredRows rows (a longer cell after them pushes its line to the right).
class TableWriter {
 public:
  static constexpr std::size_t kMeasuredRows = 1000;
  TableWriter(std::ostream& out, OutputFormat format, std::vector<std::string> columns,
              bool text_header = false);
  void Add(const std::vector<std::optional<std::string>>& row);
  // Writes what is kept back and the end of the table.
  void Finish();
  std::size_t Rows() const { return rows_; }

 private:
  void WriteRow(const std::vector<std::optional<std::string>>& row);
  void StartText();
  std::ostream& out_;
  OutputFormat format_;
  std::vector<std::string> columns_;
  bool text_header_;
  std::vector<std::vector<std::optional<std::string>>> measured_;
  std::vector<std::size_t> widths_;
  bool text_started_ = false;
  std::string line_;  // a text line, its room kept from row to row
  std::vector<std::optional<std::string>> shown_;
  std::size_t rows_ = 0;
};

// The text with every byte outside 0x20-0x7E and every backslash escaped (\xHH, \\).
std::string Printable(std::string_view text);

}  // namespace quillbex::admin
