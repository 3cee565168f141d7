#pragma once

// The records of the two logs (a name line, then an accessed line), and how the records of the
// plain log LOGONS.LOG pair with those of the hidden log LOG.ON. A record may be cut: a crash
// or a full disk in the middle of a logon leaves a name line without its accessed line, or a
// line cut short, in one log or both; the logon program ends such a line before it appends
// the next record, so the records after it stand whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::admin {

// One line of either log in both forms.
struct RecordLine {
  std::optional<std::string> text;  // std::nullopt: a LOG.ON line that restores as corrupt
  std::string protected_form;       // as LOG.ON holds it
  bool ended = true;                // its line end follows it (the last line may lack one)
};

struct LogRecord {
  std::optional<RecordLine> name;
  std::optional<RecordLine> accessed;
  bool whole() const { return name && accessed; }
};

// The records of LOGONS.LOG (a DOS text file) and of LOG.ON (protected lines). After a name
// line, a line that cannot begin a record (one beginning with a blank, as accessed lines do,
// or a corrupt one), one holding a digit (the end of a cut protected accessed line) or the last
// line without its line end is that record's accessed line; elsewhere a line that cannot begin
// a record is a record of its own.
std::vector<LogRecord> PlainLogRecords(std::string_view data);
std::vector<LogRecord> HiddenLogRecords(std::string_view data);

enum class Pairing {
  kAgree,       // the same record in both logs
  kCut,         // the same logon, cut short in one log or both
  kDiffers,     // the same place in both logs, but another text
  kOnlyPlain,   // in LOGONS.LOG, missing from LOG.ON
  kOnlyHidden,  // in LOG.ON, missing from LOGONS.LOG
};

struct PairedRecord {
  Pairing pairing = Pairing::kAgree;
  std::optional<LogRecord> plain;
  std::optional<LogRecord> hidden;
  bool plain_cut = false;   // kCut: LOGONS.LOG holds less of it
  bool hidden_cut = false;  // kCut: LOG.ON holds less of it
};

// The records of both logs in order, each record that only one log holds or that is cut
// named where it stands, so that the records after it are compared as usual.
std::vector<PairedRecord> PairLogRecords(const std::vector<LogRecord>& plain,
                                         const std::vector<LogRecord>& hidden);

}  // namespace quillbex::admin
