#include "admin/table_output.h"

#include <algorithm>

#include "protect/printable_bytes.h"

namespace quillbex::admin {

namespace {

std::string CsvCell(std::string_view text) {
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

void TableWriter::Add(std::vector<std::optional<std::string>> row) {
  for (auto& cell : row) {
    if (cell) cell = Printable(*cell);
  }
  ++rows_;
  if (format_ == OutputFormat::kText && !text_started_) {
    measured_.push_back(std::move(row));
    if (measured_.size() >= kMeasuredRows) StartText();
    return;
  }
  WriteRow(row);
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
      std::string line;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "  ";
        const std::string cell = cells[i].value_or("");
        line += cell;
        if (i + 1 < cells.size() && widths_[i] > cell.size()) {
          line.append(widths_[i] - cell.size(), ' ');
        }
      }
      line.erase(line.find_last_not_of(' ') + 1);
      out_ << line << '\n';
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
