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

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view word) {
  if (word == "text") return OutputFormat::kText;
  if (word == "csv") return OutputFormat::kCsv;
  if (word == "json") return OutputFormat::kJson;
  return std::nullopt;
}

std::string Printable(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return protect::IsPrintableAscii(c) && c != '\\'; })) {
    return std::string(text);
  }
  std::string shown;
  for (const char c : text) {
    if (c == '\\') {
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
  TableWriter writer(out, format, table.columns, table.text_header);
  for (const auto& row : table.rows) writer.Add(row);
  writer.Finish();
}

TableWriter::TableWriter(std::ostream& out, OutputFormat format, std::vector<std::string> columns,
                         bool text_header)
    : out_(out), format_(format), columns_(std::move(columns)), text_header_(text_header) {
  if (format_ == OutputFormat::kCsv) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      out_ << (i > 0 ? "," : "") << CsvCell(columns_[i]);
    }
    out_ << '\n';
  } else if (format_ == OutputFormat::kJson) {
    out_ << "[";
  }
}

void TableWriter::Add(const std::vector<std::optional<std::string>>& row) {
  ++rows_;
  const auto printable = [](const std::string& cell) {
    return std::all_of(cell.begin(), cell.end(),
                       [](char c) { return protect::IsPrintableAscii(c) && c != '\\'; });
  };
  const bool plain = std::all_of(row.begin(), row.end(),
                                 [&](const auto& cell) { return !cell || printable(*cell); });
  const std::vector<std::optional<std::string>>* cells = &row;
  if (!plain) {
    shown_ = row;
    for (auto& cell : shown_) {
      if (cell) cell = Printable(*cell);
    }
    cells = &shown_;
  }
  if (format_ == OutputFormat::kText && !text_started_) {
    measured_.push_back(*cells);
    if (measured_.size() >= kMeasuredRows) StartText();
    return;
  }
  WriteRow(*cells);
}

void TableWriter::StartText() {
  text_started_ = true;
  widths_.assign(columns_.size(), 0);
  const auto measure = [&](const std::vector<std::optional<std::string>>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < widths_.size(); ++i) {
      widths_[i] = std::max(widths_[i], cells[i] ? cells[i]->size() : 0);
    }
  };
  std::vector<std::optional<std::string>> header(columns_.begin(), columns_.end());
  if (text_header_) measure(header);
  for (const auto& row : measured_) measure(row);
  if (text_header_) WriteRow(header);
  for (const auto& row : measured_) WriteRow(row);
  measured_.clear();
  measured_.shrink_to_fit();
}

void TableWriter::WriteRow(const std::vector<std::optional<std::string>>& cells) {
  switch (format_) {
    case OutputFormat::kText: {
      std::string& line = line_;
      line.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "  ";
        const std::size_t size = cells[i] ? cells[i]->size() : 0;
        if (cells[i]) line += *cells[i];
        if (i + 1 < cells.size() && widths_[i] > size) line.append(widths_[i] - size, ' ');
      }
      line.erase(line.find_last_not_of(' ') + 1);
      line += '\n';
      out_.write(line.data(), static_cast<std::streamsize>(line.size()));
      return;
    }
    case OutputFormat::kCsv:
      for (std::size_t i = 0; i < cells.size(); ++i) {
        out_ << (i > 0 ? "," : "") << (cells[i] ? CsvCell(*cells[i]) : "");
      }
      out_ << '\n';
      return;
    case OutputFormat::kJson:
      out_ << (rows_ > 1 ? ",\n " : "\n ") << "{";
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto& cell = cells[i];
        out_ << (i > 0 ? ", " : "") << JsonString(columns_[i]) << ": "
             << (cell ? JsonString(*cell) : "null");
      }
      out_ << "}";
      return;
  }
}

void TableWriter::Finish() {
  if (format_ == OutputFormat::kText) {
    if (!text_started_) StartText();
  } else if (format_ == OutputFormat::kJson) {
    out_ << (rows_ == 0 ? "]\n" : "\n]\n");
  }
}

}  // namespace quillbex::admin
