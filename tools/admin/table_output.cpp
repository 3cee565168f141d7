/*
 * Renders a Table as padded text, CSV or JSON. WriteTable passes each cell through Printable first
 * and only then picks the format, so widths and quoting work on printable ASCII cells. Column
 * names skip that step and go out as the caller wrote them, apart from CSV and JSON quoting.
 */
#include "admin/table_output.h"

#include <algorithm>

#include "protect/printable_bytes.h"

namespace quillbex::admin {

namespace {

std::string CsvCell(std::string_view text) {
  // Line ends in cells are already escaped by Printable when WriteTable calls this, so that part
  // of the test matters for column names.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Cells have their backslashes doubled by Printable before this doubles them again: a\b
    // arrives as a\\b and leaves as a\\\\b, so a JSON reader gets the Printable form.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void WriteText(std::ostream& out, const Table& table) {
  std::vector<std::size_t> widths(table.columns.size(), 0);
  const auto measure = [&](const std::vector<std::optional<std::string>>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // widths has one entry per column, so a row must not hold more cells than there are columns.
      widths[i] = std::max(widths[i], cells[i] ? cells[i]->size() : 0);
    }
  };
  // The names are copied into optional cells so that the header can go through the same two
  // lambdas as the rows.
  std::vector<std::optional<std::string>> header(table.columns.begin(), table.columns.end());
  if (table.text_header) measure(header);
  for (const auto& row : table.rows) measure(row);
  const auto write = [&](const std::vector<std::optional<std::string>>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line += "  ";
      const std::string cell = cells[i].value_or("");
      line += cell;
      if (i + 1 < cells.size()) line.append(widths[i] - cell.size(), ' ');
    }
    // For a line of blanks only, find_last_not_of gives npos, npos + 1 is 0, and the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  if (table.text_header) write(header);
  for (const auto& row : table.rows) write(row);
}

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view word) {
  if (word == "text") return OutputFormat::kText;
  if (word == "csv") return OutputFormat::kCsv;
  if (word == "json") return OutputFormat::kJson;
  return std::nullopt;
}

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\\') {
      // Doubling the backslash keeps a literal \x1A in the text apart from an escaped byte 1A.
      shown += "\\\\";
    } else if (protect::IsPrintableAscii(c)) {
      shown += c;
    } else {
      protect::AppendHexEscape(shown, c);
    }
  }
  return shown;
}

void WriteTable(std::ostream& out, OutputFormat format, const Table& table) {
  Table shown = table;
  for (auto& row : shown.rows) {
    for (auto& cell : row) {
      if (cell) cell = Printable(*cell);
    }
  }
  switch (format) {
    case OutputFormat::kText:
      WriteText(out, shown);
      return;
    case OutputFormat::kCsv:
      for (std::size_t i = 0; i < shown.columns.size(); ++i) {
        out << (i > 0 ? "," : "") << CsvCell(shown.columns[i]);
      }
      out << '\n';
      for (const auto& row : shown.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
          // A missing value and an empty one look alike in CSV; JSON keeps them apart as null and
          // "".
          out << (i > 0 ? "," : "") << (row[i] ? CsvCell(*row[i]) : "");
        }
        out << '\n';
      }
      return;
    case OutputFormat::kJson:
      out << "[";
      for (std::size_t r = 0; r < shown.rows.size(); ++r) {
        out << (r > 0 ? ",\n " : "\n ") << "{";
        for (std::size_t i = 0; i < shown.columns.size(); ++i) {
          // The loop runs over the columns, so each row needs a cell, if only std::nullopt, for
          // every column.
          const auto& cell = shown.rows[r][i];
          out << (i > 0 ? ", " : "") << JsonString(shown.columns[i]) << ": "
              << (cell ? JsonString(*cell) : "null");
        }
        out << "}";
      }
      // An empty table comes out as "[]" on one line.
      out << (shown.rows.empty() ? "]\n" : "\n]\n");
      return;
  }
}

}  // namespace quillbex::admin
