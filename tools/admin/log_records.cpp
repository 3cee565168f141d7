#include "admin/log_records.h"

#include <algorithm>
#include <cstddef>

#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {
namespace {

// How far ahead the pairing looks for the record that a one-sided record stands before.
constexpr std::size_t kLookAhead = 4;

bool BeginsRecord(const RecordLine& line) {
  return line.text && !line.text->empty() && line.text->front() != ' ';
}

std::vector<LogRecord> GroupRecords(std::vector<RecordLine> lines) {
  std::vector<LogRecord> records;
  std::optional<LogRecord> open;
  for (RecordLine& line : lines) {
    if (open && !BeginsRecord(line)) {
      open->accessed = std::move(line);
      records.push_back(std::move(*open));
      open.reset();
      continue;
    }
    if (open) records.push_back(std::move(*open));
    open.reset();
    if (BeginsRecord(line)) {
      open = LogRecord{std::move(line), std::nullopt};
    } else {
      records.push_back(LogRecord{std::nullopt, std::move(line)});
    }
  }
  if (open) records.push_back(std::move(*open));
  return records;
}

bool IsProperPrefix(std::string_view shorter, std::string_view longer) {
  return shorter.size() < longer.size() && longer.substr(0, shorter.size()) == shorter;
}

// How two lines at the same place of a record compare.
enum class LineFit { kSame, kNeither, kPlainShort, kHiddenShort, kDiffer };

LineFit FitLines(const std::optional<RecordLine>& plain, const std::optional<RecordLine>& hidden) {
  if (!plain && !hidden) return LineFit::kNeither;
  if (!plain) return LineFit::kPlainShort;
  if (!hidden) return LineFit::kHiddenShort;
  if (plain->protected_form == hidden->protected_form) return LineFit::kSame;
  // Lines are written front to back, so a line cut short is the start of the whole one: of its
  // protected bytes in LOG.ON, of its text in LOGONS.LOG.
  if (IsProperPrefix(hidden->protected_form, plain->protected_form)) return LineFit::kHiddenShort;
  if (hidden->text && IsProperPrefix(*plain->text, *hidden->text)) return LineFit::kPlainShort;
  return LineFit::kDiffer;
}

struct RecordFit {
  bool agree = true;
  bool related = false;  // some line stands in both logs, and nothing differs
  bool plain_cut = false;
  bool hidden_cut = false;
};

RecordFit FitRecords(const LogRecord& plain, const LogRecord& hidden) {
  RecordFit fit;
  bool differs = false;
  bool shared = false;
  const auto fit_line = [&](const std::optional<RecordLine>& in_plain,
                            const std::optional<RecordLine>& in_hidden) {
    const bool in_both = in_plain && in_hidden;
    switch (FitLines(in_plain, in_hidden)) {
      case LineFit::kSame:
        shared = true;
        return;
      case LineFit::kNeither:
        return;
      case LineFit::kPlainShort:
        fit.plain_cut = true;
        break;
      case LineFit::kHiddenShort:
        fit.hidden_cut = true;
        break;
      case LineFit::kDiffer:
        differs = true;
        break;
    }
    fit.agree = false;
    shared = shared || (in_both && !differs);
  };
  fit_line(plain.name, hidden.name);
  fit_line(plain.accessed, hidden.accessed);
  fit.related = !fit.agree && !differs && shared;
  return fit;
}

bool Agree(const LogRecord& plain, const LogRecord& hidden) {
  return FitRecords(plain, hidden).agree;
}

}  // namespace

std::vector<LogRecord> PlainLogRecords(std::string_view data) {
  std::vector<RecordLine> lines;
  for (std::string& text : SplitDosTextLines(data)) {
    std::string protected_form = protect::ProtectLine(text);
    lines.push_back({std::move(text), std::move(protected_form)});
  }
  return GroupRecords(std::move(lines));
}

std::vector<LogRecord> HiddenLogRecords(std::string_view data) {
  std::vector<RecordLine> lines;
  for (std::string& protected_form : protect::SplitProtectedLines(data)) {
    std::optional<std::string> text = protect::RestoreLine(protected_form);
    lines.push_back({std::move(text), std::move(protected_form)});
  }
  return GroupRecords(std::move(lines));
}

std::vector<PairedRecord> PairLogRecords(const std::vector<LogRecord>& plain,
                                         const std::vector<LogRecord>& hidden) {
  std::vector<PairedRecord> paired;
  std::size_t p = 0;
  std::size_t h = 0;
  const auto only_plain = [&](std::size_t count) {
    for (; count > 0; --count) paired.push_back({Pairing::kOnlyPlain, plain[p++], std::nullopt});
  };
  const auto only_hidden = [&](std::size_t count) {
    for (; count > 0; --count) paired.push_back({Pairing::kOnlyHidden, std::nullopt, hidden[h++]});
  };
  while (p < plain.size() && h < hidden.size()) {
    const RecordFit fit = FitRecords(plain[p], hidden[h]);
    if (fit.agree) {
      paired.push_back({Pairing::kAgree, plain[p++], hidden[h++]});
      continue;
    }
    // A record that one log holds and the other does not: the next records agree again once it
    // is passed.
    std::size_t skip = 1;
    for (; skip <= kLookAhead; ++skip) {
      if (h + skip < hidden.size() && Agree(plain[p], hidden[h + skip])) {
        only_hidden(skip);
        break;
      }
      if (p + skip < plain.size() && Agree(plain[p + skip], hidden[h])) {
        only_plain(skip);
        break;
      }
    }
    if (skip <= kLookAhead) continue;
    PairedRecord pair{Pairing::kDiffers, plain[p], hidden[h]};
    if (fit.related) {
      pair.pairing = Pairing::kCut;
      pair.plain_cut = fit.plain_cut;
      pair.hidden_cut = fit.hidden_cut;
    } else if (!plain[p].whole() && !hidden[h].whole()) {
      // Both short of a line at the same place: one logon cut in both, its lines cut at
      // different bytes (a cut protected line holds the end of its text, not the start).
      pair.pairing = Pairing::kCut;
      pair.plain_cut = pair.hidden_cut = true;
    }
    ++p;
    ++h;
    paired.push_back(std::move(pair));
  }
  only_plain(plain.size() - p);
  only_hidden(hidden.size() - h);
  return paired;
}

}  // namespace quillbex::admin
