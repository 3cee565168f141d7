/*
 * Adds, removes and lists the name keys of an access list file, and registers the three
 * subcommands that do so. A command loads the whole file into protected lines and their restored
 * keys, works on the keys, and writes the protected lines back in one replacement. Changes are all
 * or nothing: a corrupt line, a refused key or, on removal, a key not listed ends the command
 * before the file is written. The registered handlers run after parsing, on arguments they share,
 * and turn FILE into a path through one common helper.
 */
#include "admin/access_command.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/input_file.h"
#include "admin/io.h"
#include "admin/text_checks.h"
#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {

namespace {

// Far beyond any list of names kept by hand (some 700,000 names): a larger file is no access
// list, and is not read into memory.
constexpr std::size_t kMaxAccessList = 16 * 1024 * 1024;

// The two vectors run in parallel: keys[i] is the restored text of lines[i], so an entry must be
// added or left out in both. The lines are kept so that untouched entries go back as they were
// read, without being protected anew.
struct AccessList {
  std::vector<std::string> lines;  // protected, as they stand in the file
  std::vector<std::string> keys;   // restored
};

// The list in the file, or std::nullopt when there is no file. A corrupt line refuses the
// command: the file is left as it is for the administrator to look at.
std::optional<AccessList> LoadAccessList(const std::filesystem::path& file) {
  const std::optional<InputFile> input = InputFile::OpenIfExists(file);
  if (!input) return std::nullopt;
  const std::optional<std::string> data = input->ReadAtMost(kMaxAccessList, "an access list");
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

// Only the lines are written: a change made to the keys alone would be lost.
void SaveAccessList(const std::filesystem::path& file, const AccessList& list) {
  ReplaceFile(file, protect::JoinProtectedLines(list.lines),
              {.mode = kProtectedFileMode, .dos_attributes = kProtectedFileAttributes});
}

// Compares the exact text, so "john smith" does not match "John Smith".
bool Holds(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Adds keys that have all been checked.
int AddCheckedKeys(const Io& io, const std::filesystem::path& file,
                   const std::vector<std::string>& keys) {
  // A missing file counts as an empty list, and saving then creates it.
  AccessList list = LoadAccessList(file).value_or(AccessList{});
  bool changed = false;
  for (const std::string& key : keys) {
    // The list grows as the loop runs, so a new key given twice in one command is added once and
    // reported the second time. A repeat does not change the exit status.
    if (Holds(list.keys, key)) {
      io.Message(Quoted(key) + " is already in the access list");
      continue;
    }
    list.keys.push_back(key);
    list.lines.push_back(protect::ProtectLine(key));
    changed = true;
  }
  if (changed) SaveAccessList(file, list);
  return kExitSuccess;
}

}  // namespace

// Goes on after the first problem so that one run reports every bad key. No keys at all counts as
// good.
bool AllNameKeysGood(const Io& io, const std::vector<std::string>& keys,
                     std::string_view message_prefix) {
  bool good = true;
  for (const std::string& key : keys) {
    if (const auto problem = NameKeyProblem(key)) {
      io.Message(std::string(message_prefix) + "refused name key " + Quoted(key) + ": " + *problem);
      good = false;
    }
  }
  return good;
}

int RunAccessAdd(const Io& io, const std::filesystem::path& file,
                 const std::vector<std::string>& keys) {
  if (!AllNameKeysGood(io, keys)) {
    io.Message(file.string() + " is left as it was");
    return kExitRefused;
  }
  return AddCheckedKeys(io, file, keys);
}

int RunAccessAddFromInput(const Io& io, const std::filesystem::path& file) {
  const std::vector<std::string> lines = SplitInputLines(ReadAll(io.in));
  std::vector<std::string> keys;
  std::size_t refused = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (const auto problem = NameKeyProblem(lines[i])) {
      io.Message("line " + std::to_string(i + 1) + ": refused name key " + Quoted(lines[i]) + ": " +
                 *problem);
      ++refused;
    }
    // A refused line is put in keys as well, so the refused count has to be tested before keys is
    // used.
    keys.push_back(lines[i]);
  }
  if (refused > 0) {
    io.Message(std::to_string(refused) + (refused == 1 ? " line" : " lines") +
               " refused: no name of the batch was added, " + file.string() + " is left as it was");
    return kExitRefused;
  }
  // Reached when the input is empty or has only empty lines. Returning here means that a missing
  // file is not created.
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
  // Reports every key that is not listed before giving up, so one run names them all.
  for (const std::string& key : keys) {
    if (!Holds(list->keys, key)) {
      io.Message(Quoted(key) + " is not in the access list");
      status = kExitRefused;
    }
  }
  AccessList kept;
  for (std::size_t i = 0; i < list->keys.size(); ++i) {
    // Drops each entry whose key was asked for, so a key that stands in the file twice goes both
    // times: A, B, A without A leaves B.
    if (Holds(keys, list->keys[i])) continue;
    kept.keys.push_back(list->keys[i]);
    kept.lines.push_back(list->lines[i]);
  }
  if (status != kExitSuccess) {
    io.Message(file.string() + " is left as it was");
    return status;
  }
  SaveAccessList(file, kept);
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
    // Splits at the first blank: "John Smith" gives John and Smith, "Mary Ann Jones" gives Mary
    // and Ann Jones. A key with no blank goes whole into the first column.
    const std::size_t blank = keys[i].find(' ');
    if (format == OutputFormat::kText) {
      io.out << keys[i] << '\n';
    } else if (blank == std::string::npos) {
      table.rows.push_back({keys[i], std::string()});
    } else {
      table.rows.push_back({keys[i].substr(0, blank), keys[i].substr(blank + 1)});
    }
    // A key that fails the check is still printed, and the exit status stays success.
    if (const auto problem = NameKeyProblem(keys[i])) {
      io.Warning("line " + std::to_string(i + 1) + " can never be matched: " + *problem);
    }
  }
  if (format != OutputFormat::kText) WriteTable(io.out, format, table);
  return kExitSuccess;
}

std::vector<std::string> ReadAccessKeys(const std::filesystem::path& file) {
  auto list = LoadAccessList(file);
  if (!list) throw AdminError(kExitUsage, file.string() + ": no such file");
  // The move is written out because returning a member of a local variable would otherwise copy
  // it.
  return std::move(list->keys);
}

namespace {

struct AccessArguments {
  std::string file;
  std::vector<std::string> keys;
  std::string format = "text";
};

}  // namespace

void AddAccessCommands(CommandTable& table) {
  // The parser fills these fields after this function has returned; the handlers hold the pointer
  // by value, which keeps the struct alive until then. One struct can serve the three subcommands
  // because a run takes exactly one of them.
  auto args = std::make_shared<AccessArguments>();
  auto* access =
      AddCommand(table.App(), "access", "Edit or list the access list ACC.ESS",
                 "The access list holds one protected name key per line.",
                 "  quillbex-admin access list /var/lib/quillbex/drive_c/LOGDATA/ACC.ESS");
  access->require_subcommand(1);
  auto* add = AddCommand(
      *access, "add", "Add name keys",
      "Adds name keys (\"First Last\": a first name, one blank, a last name, letters A-Z and "
      "a-z only, in the case that will be typed). Creates the file when missing; a key already "
      "listed is not added again. A key that could never be matched refuses the command. "
      "With the one key -, the keys are read from standard input, one a line (empty lines "
      "skipped); any line that would be refused refuses the whole batch, naming its line.",
      "  quillbex-admin access add ACC.ESS \"John Smith\" \"Mary Jones\"\n"
      "  quillbex-admin access add ACC.ESS - < names.txt");
  auto* remove = AddCommand(
      *access, "remove", "Remove name keys",
      "Removes name keys. A key not in the list refuses the command. A list left without names "
      "admits no one: every logon then ends in the lock-out.",
      "  quillbex-admin access remove ACC.ESS \"John Smith\"");
  auto* list = AddCommand(
      *access, "list", "List the name keys",
      "Prints the name keys of the list, one a line (--format csv or json: the columns first "
      "and last), and names the lines that the logon program could never match.",
      "  quillbex-admin access list ACC.ESS\n"
      "  quillbex-admin access list --format csv ACC.ESS > names.csv");
  AddFormatOption(*list, args->format);
  for (auto* command : {add, remove, list}) {
    command->add_option("FILE", args->file, "The access list (ACC.ESS)")->required();
  }
  for (auto* command : {add, remove}) {
    command->add_option("KEYS", args->keys, "Name keys, such as \"John Smith\"")->required();
  }
  // FILE names a DOS file: found as the logon program would find it.
  const auto file = [args](bool writes) {
    // The check gets the name as typed, before it is resolved; list skips it because it only
    // reads.
    if (writes) RefuseToWriteThroughLink(args->file);
    const std::filesystem::path found = ResolveDosFile(args->file);
    RefuseToShowPassNames(found);
    return found;
  };
  table.Add(add, [args, file](const Io& io) {
    // file(true) is evaluated before the call, so its checks come before standard input is read.
    if (args->keys == std::vector<std::string>{"-"}) return RunAccessAddFromInput(io, file(true));
    // A - among other keys is turned down here, before FILE is looked at.
    if (std::find(args->keys.begin(), args->keys.end(), "-") != args->keys.end()) {
      io.Message("access add: - (keys from standard input) must be the only key");
      return kExitUsage;
    }
    return RunAccessAdd(io, file(true), args->keys);
  });
  table.Add(remove,
            [args, file](const Io& io) { return RunAccessRemove(io, file(true), args->keys); });
  table.Add(list, [args, file](const Io& io) {
    return RunAccessList(io, file(false),
                         ParseOutputFormat(args->format).value_or(OutputFormat::kText));
  });
}

}  // namespace quillbex::admin
