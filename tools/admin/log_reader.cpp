#include "admin/log_reader.h"

#include <algorithm>
#include <utility>

#include "protect/protected_line.h"

namespace quillbex::admin {

namespace {

bool BeginsRecord(const RecordLine& line) {
  return line.text && !line.text->empty() && line.text->front() != ' ';
}

// Whether a line after a name line is that record's accessed line: one that cannot begin a
// record, or one that holds a digit, as no name does while a protected accessed line cut short
// restores to the end of its text, with the date and the time; or the last line without its
// line end, since each logon writes its name line whole before its accessed line.
bool CompletesRecord(const RecordLine& line) {
  return !BeginsRecord(line) || !line.ended ||
         std::any_of(line.text->begin(), line.text->end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A line that can both begin a record and complete the one before it: which it does depends
// on the lines before it.
bool Ambiguous(const RecordLine& line) { return BeginsRecord(line) && CompletesRecord(line); }

}  // namespace

RecordLine MakeRecordLine(const RawLine& raw, LogForm form, const ReadOptions& options) {
  RecordLine line;
  line.ended = raw.ended;
  line.too_long = raw.too_long;
  if (raw.too_long) return line;
  if (form == LogForm::kProtected) {
    line.text.emplace();
    if (!protect::RestoreLineInto(raw.bytes, *line.text)) line.text.reset();
    if (options.protected_forms) line.protected_form = raw.bytes;
  } else {
    if (options.protected_forms) line.protected_form = protect::ProtectLine(raw.bytes);
    line.text = raw.bytes;
  }
  return line;
}

RecordsOldestFirst::RecordsOldestFirst(const LogFile& log, ReadOptions options)
    : RecordsOldestFirst(log, 0, log.data_end, options) {}

RecordsOldestFirst::RecordsOldestFirst(const LogFile& log, uint64_t begin, uint64_t end,
                                       ReadOptions options)
    : lines_(log.fd.Get(), log.name, begin, end, log.form), form_(log.form), options_(options) {}

bool RecordsOldestFirst::Line(RecordLine& line, uint64_t& begin, uint64_t& end) {
  if (!lines_.Next(raw_)) return false;
  begin = raw_.begin;
  end = raw_.end;
  line = MakeRecordLine(raw_, form_, options_);
  return true;
}

bool RecordsOldestFirst::Next(LogRecord& record) {
  if (queued_) {
    record = std::move(*queued_);
    queued_.reset();
    return true;
  }
  for (;;) {
    RecordLine line;
    uint64_t begin = 0;
    uint64_t end = 0;
    if (!Line(line, begin, end)) {
      if (!open_) return false;
      record = std::move(*open_);
      open_.reset();
      return true;
    }
    if (open_ && CompletesRecord(line)) {
      record = std::move(*open_);
      open_.reset();
      record.accessed = std::move(line);
      record.end = end;
      return true;
    }
    std::optional<LogRecord> done = std::move(open_);
    open_.reset();
    LogRecord found;
    found.begin = begin;
    found.end = end;
    const bool begins = BeginsRecord(line);
    if (begins) {
      found.name = std::move(line);
    } else {
      found.accessed = std::move(line);
    }
    if (begins) {
      open_ = std::move(found);
    } else if (done) {
      queued_ = std::move(found);
    } else {
      record = std::move(found);
      return true;
    }
    if (done) {
      record = std::move(*done);
      return true;
    }
  }
}

RecordsNewestFirst::RecordsNewestFirst(const LogFile& log, ReadOptions options)
    : lines_(log.fd.Get(), log.name, 0, log.data_end, log.form),
      form_(log.form),
      options_(options) {}

std::optional<RecordsNewestFirst::Line> RecordsNewestFirst::Take() {
  if (pending_) return std::exchange(pending_, std::nullopt);
  if (!lines_.Previous(raw_)) return std::nullopt;
  return Line{MakeRecordLine(raw_, form_, options_), raw_.begin, raw_.end};
}

// For the ambiguous line just taken (its start is the lines' position): whether it completes
// the record of the line before it. Within a run of ambiguous lines each completes a record
// exactly when the one before it does not; the line before the run settles the first.
bool RecordsNewestFirst::AmbiguousRunConsumes(bool& consumed) {
  const uint64_t resume = lines_.Position();
  std::size_t run = 1;
  bool first_consumed = false;
  while (lines_.Previous(raw_)) {
    const RecordLine before = MakeRecordLine(raw_, form_, {});
    if (Ambiguous(before)) {
      ++run;
      continue;
    }
    first_consumed = BeginsRecord(before);  // a name line not completing anything
    break;
  }
  lines_.SetPosition(resume);
  consumed = first_consumed != ((run - 1) % 2 == 1);
  return consumed;
}

bool RecordsNewestFirst::Next(LogRecord& record) {
  std::optional<Line> last = Take();
  if (!last) return false;
  const std::optional<bool> hint = std::exchange(completes_hint_, std::nullopt);
  bool completes = false;
  std::optional<Line> before;
  std::optional<bool> before_consumed;
  if (CompletesRecord(last->line)) {
    if (hint && Ambiguous(last->line)) {
      completes = *hint;
      if (completes) before = Take();
    } else {
      before = Take();
      if (before && BeginsRecord(before->line)) {
        if (!CompletesRecord(before->line)) {
          completes = true;
        } else {
          bool consumed = false;
          AmbiguousRunConsumes(consumed);
          before_consumed = consumed;
          completes = !consumed;
        }
      }
    }
  }
  record = LogRecord{};
  if (completes && before) {
    record.begin = before->begin;
    record.end = last->end;
    const bool ambiguous_name = Ambiguous(before->line);
    record.name = std::move(before->line);
    record.accessed = std::move(last->line);
    // The name line completes nothing; so the line before it, if ambiguous, completes a record.
    if (ambiguous_name) completes_hint_ = true;
    return true;
  }
  record.begin = last->begin;
  record.end = last->end;
  if (before_consumed) {
    completes_hint_ = before_consumed;
  } else if (Ambiguous(last->line)) {
    completes_hint_ = true;
  }
  if (before) pending_ = std::move(before);
  if (BeginsRecord(last->line)) {
    record.name = std::move(last->line);
  } else {
    record.accessed = std::move(last->line);
  }
  return true;
}

}  // namespace quillbex::admin
