#include "admin/log_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <tuple>

#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {
namespace {

// Records that one log holds and the other does not, beyond the difference in their numbers,
// that the pairing allows for.
constexpr std::ptrdiff_t kBandMargin = 32;
constexpr unsigned kAloneCost = 3;  // a record that only one log holds
// Logs too far apart for the band (millions of records of one log missing from the other) are
// paired record by record instead.
constexpr std::ptrdiff_t kMaxBandCells = 16 * 1024 * 1024;

bool IsProperPrefix(std::string_view shorter, std::string_view longer) {
  return shorter.size() < longer.size() && longer.substr(0, shorter.size()) == shorter;
}

// How two lines at the same place of a record compare.
enum class LineFit { kSame, kNeither, kPlainShort, kHiddenShort, kDiffer };

LineFit FitLines(const std::optional<RecordLine>& plain, const std::optional<RecordLine>& hidden) {
  if (!plain && !hidden) return LineFit::kNeither;
  if (!plain) return LineFit::kPlainShort;
  if (!hidden) return LineFit::kHiddenShort;
  // The same text is the same line (a text has one protected form); the protected form of the
  // plain line is made only where they differ.
  if (plain->text && hidden->text && *plain->text == *hidden->text) return LineFit::kSame;
  if (!plain->text || hidden->too_long) return LineFit::kDiffer;  // too long for any log
  const std::string plain_protected = protect::ProtectLine(*plain->text);
  if (plain_protected == hidden->protected_form) return LineFit::kSame;
  // Lines are written front to back, so a line cut short is the start of the whole one: of its
  // protected bytes in LOG.ON, of its text in LOGONS.LOG.
  if (IsProperPrefix(hidden->protected_form, plain_protected)) return LineFit::kHiddenShort;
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

// A record with both its lines, each with its line end.
bool Complete(const LogRecord& record) {
  return record.whole() && record.name->ended && record.accessed->ended;
}

bool Agree(const LogRecord& plain, const LogRecord& hidden) {
  return Complete(plain) && Complete(hidden) && FitRecords(plain, hidden).agree;
}

// Two records paired with each other: cut, or differing.
PairedRecord PairOf(const LogRecord& plain, const LogRecord& hidden) {
  const RecordFit fit = FitRecords(plain, hidden);
  PairedRecord pair{Pairing::kDiffers, plain, hidden};
  if (fit.agree && Complete(plain) && Complete(hidden)) {
    pair.pairing = Pairing::kAgree;
  } else if (fit.agree) {
    // The same lines in both logs, but a logon cut at the same place in each (a name line
    // without its accessed line, a last line without its line end): still a cut record.
    pair.pairing = Pairing::kCut;
    pair.plain_cut = !Complete(plain);
    pair.hidden_cut = !Complete(hidden);
  } else if (fit.related) {
    pair.pairing = Pairing::kCut;
    pair.plain_cut = fit.plain_cut;
    pair.hidden_cut = fit.hidden_cut;
  } else if (!Complete(plain) && !Complete(hidden)) {
    // Both cut at the same place (short of a line, or a last line without its line end): one
    // logon cut in both, its lines cut at different bytes (a cut protected line holds the end
    // of its text, not the start).
    pair.pairing = Pairing::kCut;
    pair.plain_cut = pair.hidden_cut = true;
  }
  return pair;
}

// What a pairing costs, against kAloneCost for a record left standing alone: the pairing that
// costs least says the least that is wrong.
unsigned PairCost(const PairedRecord& pair) {
  switch (pair.pairing) {
    case Pairing::kAgree:
      return 0;
    case Pairing::kCut:
      return pair.plain->whole() || pair.hidden->whole() ? 2 : 4;
    default:
      return 5;  // two records that differ: less than both standing alone
  }
}

// Records paired in turn: a cut record beside a whole one that it is not part of stands alone,
// and where two records differ, records that only one log holds are looked for up to
// kBandMargin ahead, where the two logs agree again for a few records.
std::vector<PairedRecord> PairInTurn(std::span<const LogRecord> plain,
                                     std::span<const LogRecord> hidden) {
  constexpr std::size_t kAgreeingRun = 3;
  const auto agree_from = [&](std::size_t p, std::size_t h) {
    for (std::size_t i = 0; i < kAgreeingRun; ++i, ++p, ++h) {
      if (p == plain.size() || h == hidden.size())
        return i > 0 && p == plain.size() && h == hidden.size();
      if (PairOf(plain[p], hidden[h]).pairing != Pairing::kAgree) return false;
    }
    return true;
  };
  std::vector<PairedRecord> paired;
  std::size_t p = 0;
  std::size_t h = 0;
  while (p < plain.size() && h < hidden.size()) {
    PairedRecord pair = PairOf(plain[p], hidden[h]);
    if (pair.pairing == Pairing::kDiffers) {
      std::size_t alone_plain = 0;
      std::size_t alone_hidden = 0;
      for (std::size_t k = 1; k <= kBandMargin && alone_plain + alone_hidden == 0; ++k) {
        if (h + k < hidden.size() && agree_from(p, h + k))
          alone_hidden = k;
        else if (p + k < plain.size() && agree_from(p + k, h))
          alone_plain = k;
      }
      for (; alone_hidden > 0; --alone_hidden) {
        paired.push_back({Pairing::kOnlyHidden, std::nullopt, hidden[h++]});
      }
      for (; alone_plain > 0; --alone_plain) {
        paired.push_back({Pairing::kOnlyPlain, plain[p++], std::nullopt});
      }
      if (p < plain.size() && h < hidden.size()) pair = PairOf(plain[p], hidden[h]);
      if (pair.pairing == Pairing::kAgree) continue;
    }
    if (pair.pairing == Pairing::kDiffers && plain[p].whole() != hidden[h].whole()) {
      if (plain[p].whole()) {
        paired.push_back({Pairing::kOnlyHidden, std::nullopt, hidden[h++]});
      } else {
        paired.push_back({Pairing::kOnlyPlain, plain[p++], std::nullopt});
      }
      continue;
    }
    paired.push_back(std::move(pair));
    ++p;
    ++h;
  }
  for (; p < plain.size(); ++p) paired.push_back({Pairing::kOnlyPlain, plain[p], std::nullopt});
  for (; h < hidden.size(); ++h) paired.push_back({Pairing::kOnlyHidden, std::nullopt, hidden[h]});
  return paired;
}

}  // namespace

namespace {

// The pairing of the records between the agreeing runs at both ends of the logs.
std::vector<PairedRecord> PairMiddle(std::span<const LogRecord> plain,
                                     std::span<const LogRecord> hidden) {
  // The pairing that costs least, found over a band around the diagonal: one log holds at
  // most |difference| records more than the other, and kBandMargin records on either side of
  // that leave room for records that only one log holds.
  const auto rows = static_cast<std::ptrdiff_t>(plain.size());
  const auto columns = static_cast<std::ptrdiff_t>(hidden.size());
  const std::ptrdiff_t low = std::min<std::ptrdiff_t>(0, columns - rows) - kBandMargin;
  const std::ptrdiff_t high = std::max<std::ptrdiff_t>(0, columns - rows) + kBandMargin;
  const std::ptrdiff_t width = high - low + 1;
  const auto cell = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
    return static_cast<std::size_t>(i * width + (j - i - low));
  };
  if ((rows + 1) * width > kMaxBandCells) return PairInTurn(plain, hidden);
  const auto in_band = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
    return j >= 0 && j <= columns && j - i >= low && j - i <= high;
  };
  enum Step : uint8_t { kStart, kPair, kPlainAlone, kHiddenAlone };
  constexpr unsigned kUnreachable = ~0u / 2;
  std::vector<unsigned> cost(static_cast<std::size_t>((rows + 1) * width), kUnreachable);
  std::vector<uint8_t> step(cost.size(), kStart);
  for (std::ptrdiff_t i = 0; i <= rows; ++i) {
    for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i + low); j <= std::min(columns, i + high);
         ++j) {
      if (i == 0 && j == 0) {
        cost[cell(0, 0)] = 0;
        continue;
      }
      unsigned& best = cost[cell(i, j)];
      if (i > 0 && j > 0 && in_band(i - 1, j - 1)) {
        best = cost[cell(i - 1, j - 1)] + PairCost(PairOf(plain[i - 1], hidden[j - 1]));
        step[cell(i, j)] = kPair;
      }
      if (i > 0 && in_band(i - 1, j) && cost[cell(i - 1, j)] + kAloneCost < best) {
        best = cost[cell(i - 1, j)] + kAloneCost;
        step[cell(i, j)] = kPlainAlone;
      }
      if (j > 0 && in_band(i, j - 1) && cost[cell(i, j - 1)] + kAloneCost < best) {
        best = cost[cell(i, j - 1)] + kAloneCost;
        step[cell(i, j)] = kHiddenAlone;
      }
    }
  }
  std::vector<PairedRecord> paired;
  for (std::ptrdiff_t i = rows, j = columns; i > 0 || j > 0;) {
    switch (step[cell(i, j)]) {
      case kPair:
        --i;
        --j;
        paired.push_back(PairOf(plain[i], hidden[j]));
        break;
      case kPlainAlone:
        --i;
        paired.push_back({Pairing::kOnlyPlain, plain[i], std::nullopt});
        break;
      default:
        --j;
        paired.push_back({Pairing::kOnlyHidden, std::nullopt, hidden[j]});
        break;
    }
  }
  std::reverse(paired.begin(), paired.end());
  return paired;
}

}  // namespace

void RecordPairing::Fill(std::size_t wanted) {
  for (auto [log, pending, done] : {std::tuple{plain_, &plain_pending_, &plain_done_},
                                    std::tuple{hidden_, &hidden_pending_, &hidden_done_}}) {
    while (!*done && pending->size() < wanted) {
      LogRecord record;
      if (log == nullptr || !log->Next(record)) {
        *done = true;
        break;
      }
      pending->push_back(std::move(record));
    }
  }
}

// Pairs the first records of each log waiting, as the pairing that costs least pairs them.
void RecordPairing::PairPending(std::size_t plain_count, std::size_t hidden_count) {
  std::vector<PairedRecord> middle = PairMiddle(std::span(plain_pending_).first(plain_count),
                                                std::span(hidden_pending_).first(hidden_count));
  plain_pending_.erase(plain_pending_.begin(),
                       plain_pending_.begin() + static_cast<std::ptrdiff_t>(plain_count));
  hidden_pending_.erase(hidden_pending_.begin(),
                        hidden_pending_.begin() + static_cast<std::ptrdiff_t>(hidden_count));
  std::reverse(middle.begin(), middle.end());
  paired_ = std::move(middle);
}

bool RecordPairing::Next(PairedRecord& pair) {
  if (paired_.empty()) {
    Fill(1);
    if (plain_pending_.empty() && hidden_pending_.empty()) return false;
    if (!plain_pending_.empty() && !hidden_pending_.empty() &&
        Agree(plain_pending_.front(), hidden_pending_.front())) {
      pair = {Pairing::kAgree, std::move(plain_pending_.front()),
              std::move(hidden_pending_.front())};
      plain_pending_.erase(plain_pending_.begin());
      hidden_pending_.erase(hidden_pending_.begin());
      return true;
    }
    // A difference: the records up to where the logs agree again for a few records (or end
    // together) are paired as a whole.
    Fill(kPairingWindow);
    constexpr std::size_t kAgreeingRun = 3;
    const auto agree_from = [&](std::size_t p, std::size_t h) {
      for (std::size_t i = 0; i < kAgreeingRun; ++i, ++p, ++h) {
        if (p == plain_pending_.size() || h == hidden_pending_.size()) {
          return p == plain_pending_.size() && h == hidden_pending_.size() && plain_done_ &&
                 hidden_done_;
        }
        if (!Agree(plain_pending_[p], hidden_pending_[h])) return false;
      }
      return true;
    };
    std::size_t plain_count = plain_pending_.size();
    std::size_t hidden_count = hidden_pending_.size();
    bool found = false;
    for (std::size_t sum = 1; sum <= plain_count + hidden_count && !found; ++sum) {
      for (std::size_t p = sum > hidden_count ? sum - hidden_count : 0;
           p <= std::min(sum, plain_count) && !found; ++p) {
        if (agree_from(p, sum - p)) {
          plain_count = p;
          hidden_count = sum - p;
          found = true;
        }
      }
    }
    PairPending(plain_count, hidden_count);
  }
  pair = std::move(paired_.back());
  paired_.pop_back();
  return true;
}

}  // namespace quillbex::admin
