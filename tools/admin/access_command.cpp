/*
 * Adds, removes and lists the name keys of an access list kept as protected lines. A command loads
 * the whole file, restores each line to its key, works on the list in memory and, for a change,
 * replaces the file in one step. Keys are checked before anything is saved, so a command with one
 * refused key changes nothing. Refusals return kExitRefused after a message, while a corrupt line
 * or a missing file ends the command with an AdminError.
 */
#include "admin/access_command.h"

#include <algorithm>
#include <optional>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/io.h"
#include "admin/text_checks.h"
#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {

namespace {

// The two vectors run in parallel: lines[i] is the protected form of keys[i], so an entry has to
// be added to or left out of both.
struct AccessList {
  std::vector<std::string> lines;  // protected, as they stand in the file
  std::vector<std::string> keys;   // restored
};

// The list in the file, or std::nullopt when there is no file. A corrupt line refuses the
// command: the file is left as it is for the administrator to look at.
std::optional<AccessList> LoadAccessList(const std::filesystem::path& file) {
  const auto data = ReadFileIfExists(file);
  // A missing file is kept apart from an empty one: adding starts a new list, while removing and
  // listing report an error.
  if (!data) return std::nullopt;
  AccessList list;
  list.lines = protect::SplitProtectedLines(*data);
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    auto key = protect::RestoreLine(list.lines[i]);
    if (!key) {
      throw AdminError(kExitRefused,
                       file.string() + ": line " + std::to_string(i + 1) +
                           " is corrupt (the logon program reports it and passes it over, so it "
                           "admits no one); the file is left as it is");
    }
    list.keys.push_back(std::move(*key));
  }
  return list;
}

void SaveAccessList(const std::filesystem::path& file, const AccessList& list) {
  // Only the protected lines are written; entries that were not touched go back exactly as they
  // were read.
  ReplaceFile(file, protect::JoinProtectedLines(list.lines),
              {.mode = kProtectedFileMode, .dos_attributes = kProtectedFileAttributes});
}

// The comparison is exact, so keys that differ in case or spacing count as different.
bool Holds(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Adds keys that have all been checked.
int AddCheckedKeys(const Io& io, const std::filesystem::path& file,
                   const std::vector<std::string>& keys) {
  AccessList list = LoadAccessList(file).value_or(AccessList{});
  bool changed = false;
  for (const std::string& key : keys) {
    // The list grows inside the loop, so a key given twice in one command is added the first time
    // and reported as already present the second time.
    if (Holds(list.keys, key)) {
      io.Message(Quoted(key) + " is already in the access list");
      continue;
    }
    list.keys.push_back(key);
    list.lines.push_back(protect::ProtectLine(key));
    changed = true;
  }
  // When every key was already present, the file is not rewritten.
  if (changed) SaveAccessList(file, list);
  return kExitSuccess;
}

}  // namespace

int RunAccessAdd(const Io& io, const std::filesystem::path& file,
                 const std::vector<std::string>& keys) {
  int status = kExitSuccess;
  // The loop goes on after a refusal, so that one run reports all the bad keys.
  for (const std::string& key : keys) {
    if (const auto problem = NameKeyProblem(key)) {
      io.Message("refused name key " + Quoted(key) + ": " + *problem);
      status = kExitRefused;
    }
  }
  if (status != kExitSuccess) {
    io.Message(file.string() + " is left as it was");
    return status;
  }
  return AddCheckedKeys(io, file, keys);
}

int RunAccessAddFromInput(const Io& io, const std::filesystem::path& file) {
  const std::vector<std::string> lines = SplitInputLines(ReadAll(io.in));
  std::vector<std::string> keys;
  std::size_t refused = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Blank lines are skipped but still counted by i, so the numbers in the messages match the
    // lines of the input.
    if (lines[i].empty()) continue;
    if (const auto problem = NameKeyProblem(lines[i])) {
      io.Message("line " + std::to_string(i + 1) + ": refused name key " + Quoted(lines[i]) + ": " +
                 *problem);
      ++refused;
    }
    // A refused key is collected too, but the check on refused returns before keys is used.
    keys.push_back(lines[i]);
  }
  if (refused > 0) {
    io.Message(std::to_string(refused) + (refused == 1 ? " line" : " lines") +
               " refused: no name of the batch was added, " + file.string() + " is left as it was");
    return kExitRefused;
  }
  if (keys.empty()) {
    io.Message("standard input holds no name key: nothing added");
    return kExitSuccess;
  }
  return AddCheckedKeys(io, file, keys);
}

int RunAccessRemove(const Io& io, const std::filesystem::path& file,
                    const std::vector<std::string>& keys) {
  auto list = LoadAccessList(file);
  if (!list) throw AdminError(kExitUsage, file.string() + ": no such file");
  int status = kExitSuccess;
  for (const std::string& key : keys) {
    // One key that is not in the list stops the whole removal, though the remaining keys are still
    // checked and reported.
    if (!Holds(list->keys, key)) {
      io.Message(Quoted(key) + " is not in the access list");
      status = kExitRefused;
    }
  }
  AccessList kept;
  for (std::size_t i = 0; i < list->keys.size(); ++i) {
    // Leaves out every entry equal to a given key, so a name that stands twice in the file goes
    // completely. The others keep their order.
    if (Holds(keys, list->keys[i])) continue;
    kept.keys.push_back(list->keys[i]);
    kept.lines.push_back(list->lines[i]);
  }
  if (status != kExitSuccess) {
    io.Message(file.string() + " is left as it was");
    return status;
  }
  SaveAccessList(file, kept);
  // Removing the last name is allowed: the empty list has been saved by now, and the administrator
  // is only warned.
  if (kept.lines.empty()) {
    io.Warning("the access list now holds no name: every logon ends in the lock-out");
  }
  return kExitSuccess;
}

int RunAccessList(const Io& io, const std::filesystem::path& file, OutputFormat format) {
  const std::vector<std::string> keys = ReadAccessKeys(file);
  if (keys.empty()) {
    io.Warning("the access list holds no name: every logon ends in the lock-out");
  }
  Table table{{"first", "last"}, {}, false};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The key is split at its first blank: "Mary Ann Lee" gives first "Mary" and last "Ann Lee". A
    // key without a blank gets an empty last name.
    const std::size_t blank = keys[i].find(' ');
    if (format == OutputFormat::kText) {
      io.out << keys[i] << '\n';
    } else if (blank == std::string::npos) {
      table.rows.push_back({keys[i], std::string()});
    } else {
      table.rows.push_back({keys[i].substr(0, blank), keys[i].substr(blank + 1)});
    }
    // The entry is listed all the same. There is one key per line of the file, so i + 1 is its
    // line number.
    if (const auto problem = NameKeyProblem(keys[i])) {
      io.Warning("line " + std::to_string(i + 1) + " can never be matched: " + *problem);
    }
  }
  // Text was printed key by key in the loop; the other formats are written here as one table.
  if (format != OutputFormat::kText) WriteTable(io.out, format, table);
  return kExitSuccess;
}

// Throws for a missing file instead of returning an empty list, so a caller can tell a wrong path
// from a list without names. A corrupt line throws as well, from LoadAccessList.
std::vector<std::string> ReadAccessKeys(const std::filesystem::path& file) {
  auto list = LoadAccessList(file);
  if (!list) throw AdminError(kExitUsage, file.string() + ": no such file");
  return std::move(list->keys);
}

}  // namespace quillbex::admin
