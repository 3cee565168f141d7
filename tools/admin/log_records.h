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

#include "admin/log_reader.h"

namespace quillbex::admin {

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
// named where it stands, so that the records after it are compared as usual. The records are
// paired as they are read: only those around a difference stay in memory (up to
// kPairingWindow of each log), however long the logs are.
inline constexpr std::size_t kPairingWindow = 256;

class RecordPairing {
 public:
  // Either log may be missing (nullptr): each record of the other then stands alone.
  RecordPairing(RecordsOldestFirst* plain, RecordsOldestFirst* hidden)
      : plain_(plain), hidden_(hidden) {}
  bool Next(PairedRecord& pair);

 private:
  void Fill(std::size_t wanted);
  void PairPending(std::size_t plain_count, std::size_t hidden_count);
  RecordsOldestFirst* plain_;
  RecordsOldestFirst* hidden_;
  std::vector<LogRecord> plain_pending_;
  std::vector<LogRecord> hidden_pending_;
  bool plain_done_ = false;
  bool hidden_done_ = false;
  std::vector<PairedRecord> paired_;  // found, not yet given; the next at the back
};

}  // namespace quillbex::admin
