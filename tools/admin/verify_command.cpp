/*
 * Pairs the records of two logs that should agree and reports where they part. RunVerify collects
 * LogPair entries, oldest generation first and the current logs last; Compare walks each pair
 * through RecordPairing, counts the records that agree and hands every other one to Findings as
 * finished text. Only then is the total printed, followed by the missing logs, the stored findings
 * and the damage warnings. The flag `all_agree` is shared by all comparisons and only ever
 * cleared, so one difference anywhere is enough for kExitRefused.
 */
#include "admin/verify_command.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "admin/data_directory.h"
#include "admin/data_file_checks.h"
#include "admin/host_files.h"
#include "admin/log_file.h"
#include "admin/log_generations.h"
#include "admin/log_records.h"
#include "admin/text_lines.h"
#include "logon/data_file_names.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

// Tells a line that is absent from one that is there but has no text; a line with text goes
// through Quoted, since log contents may end up on a terminal.
std::string Shown(const std::optional<RecordLine>& line) {
  if (!line) return "(none)";
  return line->text ? Quoted(*line->text) : "(corrupt line)";
}

// Prints nothing for a record its log lacks, so a record missing from one log shows only the other
// log's version.
void ShowVersion(const Io& io, std::string_view log_name, const std::optional<LogRecord>& record) {
  if (!record) return;
  io.out << "  " << log_name << " name line: " << Shown(record->name) << '\n';
  io.out << "  " << log_name << " accessed line: " << Shown(record->accessed) << '\n';
}

// What is wrong with a record that does not agree, as "record N ..." goes on.
std::string Finding(const PairedRecord& pair) {
  switch (pair.pairing) {
    case Pairing::kAgree:
      return "agrees";
    case Pairing::kDiffers:
      return "differs";
    case Pairing::kCut:
      if (pair.plain_cut && pair.hidden_cut) return "is cut in both logs";
      return std::string("is cut in ") + std::string(pair.plain_cut ? kPlainLog : kHiddenLog);
    case Pairing::kOnlyPlain:
      // This case needs `pair.plain` to be filled, as the next one needs `pair.hidden`. A record
      // can be both missing and cut: "is missing from LOG.ON and cut in LOGONS.LOG".
      return std::string("is missing from ") + std::string(kHiddenLog) +
             (pair.plain->whole() ? "" : " and cut in " + std::string(kPlainLog));
    case Pairing::kOnlyHidden:
      return std::string("is missing from ") + std::string(kPlainLog) +
             (pair.hidden->whole() ? "" : " and cut in " + std::string(kHiddenLog));
  }
  return "differs";
}

// The data files whose DOS attributes the logon program reads.
constexpr std::string_view kAttributeFiles[] = {
    logon::data_file::kAccessList, logon::data_file::kPassNames, kHiddenLog, kPlainLog};

// A file whose user.DOSATTRIB cannot be read is taken by the logon program as one without
// attributes: a read-only log is then written to, a hidden file found by every search.
void WarnOfUnreadableAttributes(const Io& io, const fs::path& directory) {
  for (const std::string_view name : kAttributeFiles) {
    const auto path = FindDosName(directory, name);
    if (path && pc::ReadStoredDosAttributes(*path).unreadable()) {
      io.Warning(path->string() + ": its DOS attributes (" + pc::kDosAttributeName +
                 ") cannot be read; the logon program takes it as a file without attributes");
    }
  }
}

// Two logs to compare: those of the data directory, or a rotated generation of both.
struct LogPair {
  std::optional<LogFile> plain;
  std::optional<LogFile> hidden;
  std::string plain_name;   // LOGONS.LOG, or LOGONS.LOG.3 for a generation
  std::string hidden_name;  // LOG.ON, LOG.ON.3
  int generation = 0;       // 0: the logs themselves
};

// The rotated generations of both logs, oldest first, each number paired with the same one
// of the other log.
std::vector<LogPair> Generations(const fs::path& directory) {
  // Ordered by falling number, since a higher number is an older generation: with 1 and 3 of one
  // log and 2 of the other, the result runs 3, 2, 1.
  std::map<int, LogPair, std::greater<>> pairs;
  for (const auto& [log_name, plain] : {std::pair{kPlainLog, true}, std::pair{kHiddenLog, false}}) {
    for (const LogGeneration& generation : FindGenerations(directory, log_name)) {
      // Makes the entry at the first log that has this number and finds it again at the second. A
      // generation that only one log has keeps the other optional empty, which RunVerify reports
      // as missing; both names are set for that reason.
      LogPair& pair = pairs[generation.number];
      pair.generation = generation.number;
      pair.plain_name = GenerationName(kPlainLog, generation.number, false);
      pair.hidden_name = GenerationName(kHiddenLog, generation.number, false);
      LogFile log = OpenLogFile(generation.path, plain ? LogForm::kPlain : LogForm::kProtected);
      (plain ? pair.plain : pair.hidden) = std::move(log);
    }
  }
  std::vector<LogPair> oldest_first;
  for (auto& [number, pair] : pairs) oldest_first.push_back(std::move(pair));
  return oldest_first;
}

// The findings follow the count, which is known only at the end: they wait in a temporary
// file, so that logs that differ throughout need no memory for them.
class Findings {
 public:
  // std::tmpfile removes the file when it is closed, so the unique_ptr leaves nothing behind on a
  // throw; it does not call std::fclose on a null pointer.
  Findings() : file_(std::tmpfile(), &std::fclose) {
    if (!file_) throw AdminError(kExitUsage, "cannot make a temporary file for the findings");
  }
  void Add(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
      throw AdminError(kExitUsage, "cannot write the findings to a temporary file");
    }
  }
  void WriteTo(std::ostream& out) {
    // Goes back to the start, and also makes the switch from writing to reading valid: C requires
    // a positioning call between the two on one stream. All calls of Add come before this.
    std::rewind(file_.get());
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0) {
      out.write(buffer, static_cast<std::streamsize>(got));
    }
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// Compares the pair record by record; the count of records that agree, and whether all do.
std::size_t Compare(const Io& io, const LogPair& logs, Findings& findings, bool& all_agree) {
  // The readers are declared before `pairing`, which works through pointers to them, so they
  // outlive it. A missing log is passed as a null pointer.
  std::optional<RecordsOldestFirst> plain;
  std::optional<RecordsOldestFirst> hidden;
  if (logs.plain) plain.emplace(*logs.plain);
  if (logs.hidden) hidden.emplace(*logs.hidden, ReadOptions{.protected_forms = true});
  RecordPairing pairing(plain ? &*plain : nullptr, hidden ? &*hidden : nullptr);
  std::ostringstream finding;
  // Same input and error streams, but `out` is the string stream, so ShowVersion writes into the
  // finding and nothing reaches the real output before the count.
  const Io finding_io{io.in, finding, io.err};
  const std::string of_generation =
      logs.generation == 0 ? "" : " of generation " + std::to_string(logs.generation);
  std::size_t agreed = 0;
  // Counts every pair, agreeing ones too, and starts again for each pair of logs; that is why the
  // text adds the generation, as in "record 2 of generation 3 differs".
  std::size_t number = 0;
  PairedRecord pair;
  while (pairing.Next(pair)) {
    ++number;
    if (pair.pairing == Pairing::kAgree) {
      ++agreed;
      continue;
    }
    all_agree = false;
    // Empties the stream; otherwise each finding would carry all earlier ones with it.
    finding.str({});
    finding << "record " << number << of_generation << ' ' << Finding(pair) << '\n';
    ShowVersion(finding_io, logs.plain_name, pair.plain);
    ShowVersion(finding_io, logs.hidden_name, pair.hidden);
    findings.Add(finding.str());
  }
  return agreed;
}

}  // namespace

int RunVerify(const Io& io, const fs::path& path, bool all_generations) {
  const DataDirectory directory = OpenDataDirectory(path);
  WarnAboutDataFiles(io, path);
  WarnOfUnreadableAttributes(io, path);
  std::vector<LogPair> pairs;
  if (all_generations) pairs = Generations(path);
  DataDirectoryLogs current = OpenDataDirectoryLogs(path);
  pairs.push_back({std::move(current.plain), std::move(current.hidden), std::string(kPlainLog),
                   std::string(kHiddenLog), 0});

  Findings findings;
  std::size_t agreed = 0;
  bool all_agree = true;
  bool any_log = false;
  std::vector<std::string> missing;
  for (const LogPair& logs : pairs) {
    if (!logs.plain && !logs.hidden) continue;  // no logon recorded yet
    any_log = true;
    agreed += Compare(io, logs, findings, all_agree);
    if (!logs.hidden) missing.push_back(logs.hidden_name);
    if (!logs.plain) missing.push_back(logs.plain_name);
  }
  if (!any_log) {
    io.out << "0 records agree\n";
    return kExitSuccess;
  }
  io.out << agreed << (agreed == 1 ? " record agrees\n" : " records agree\n");
  for (const std::string& name : missing) {
    io.out << name << " is missing from " << path.string() << '\n';
    // A missing log is a difference by itself, even when the other log is empty and there is no
    // record to report.
    all_agree = false;
  }
  // Every record that does not agree is named, and the comparison goes on after it.
  findings.WriteTo(io.out);
  bool damaged = false;
  for (const LogPair& logs : pairs) {
    for (const auto* log : {&logs.plain, &logs.hidden}) {
      // Damage noted in a log refuses the run even when every compared record agrees; the warning
      // comes after the findings.
      if (*log && !(*log)->damage.empty()) {
        io.Warning((*log)->name + ": " + (*log)->damage);
        damaged = true;
      }
    }
  }
  (void)directory;
  return all_agree && !damaged ? kExitSuccess : kExitRefused;
}

void AddVerifyCommand(CommandTable& table) {
  // Shared, because the option is filled and the action run after this function has returned; the
  // lambda's copies keep both values alive until then.
  auto directory = std::make_shared<std::string>();
  auto* verify = AddCommand(
      table.App(), "verify", "Compare LOG.ON with LOGONS.LOG in a data directory",
      "Compares the hidden log LOG.ON with the plain log LOGONS.LOG of a data directory "
      "(names matched without regard to case), record by record, and prints how many records "
      "agree and every record that does not: missing from one log, cut short by a crash or a "
      "full disk, or changed. The logs are read as they stood at one moment between two "
      "logons. A data directory with neither log agrees (nothing recorded yet); one log "
      "without the other is a difference, and a directory holding no data file at all (the "
      "drive's root, say) is an error. Exit status 0 when they agree, 1 when they do not, 2 "
      "when the directory is missing or no data directory, or a log cannot be read. Warns "
      "when the directory holds no ACC.ESS (every name is then admitted), and when ACC.ESS or "
      "PASS.WRD is a symbolic link, cannot be read by this account, or can be read by other "
      "accounts.",
      "  quillbex-admin verify /var/lib/quillbex/drive_c/LOGDATA");
  verify->add_option("DIR", *directory, "The data directory")->required();
  auto all = std::make_shared<bool>(false);
  verify->add_flag("--all", *all,
                   "Compare the rotated generations too, each with the same generation of the "
                   "other log (LOGONS.LOG.2 with LOG.ON.2, compressed or not), oldest first");
  table.Add(verify, [directory, all](const Io& io) { return RunVerify(io, *directory, *all); });
}

}  // namespace quillbex::admin
