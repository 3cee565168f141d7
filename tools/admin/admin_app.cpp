#include "admin/admin_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "admin/access_command.h"
#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/init_command.h"
#include "admin/line_commands.h"
#include "admin/log_command.h"
#include "admin/passnames_command.h"
#include "admin/settings_command.h"
#include "admin/verify_command.h"
#include "logon/data_file_names.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {
namespace {

// The pass-names are secrets: no command but passnames opens their file, and that one never
// shows them.
void RefuseToShowPassNames(const std::filesystem::path& file) {
  if (protect::AsciiUpper(file.filename().string()) == logon::data_file::kPassNames) {
    throw AdminError(kExitRefused, file.string() +
                                       " is the pass-name file: its lines are secrets and this "
                                       "command does not show them (use passnames to replace it)");
  }
}

constexpr const char* kExitFooter =
    "Exit status: 0 success, 1 refused (nothing written), corrupt file, a log record cut short "
    "or logs that differ, 2 usage or file error.";

struct Arguments {
  std::string file;
  std::vector<std::string> keys;
  std::vector<std::string> names;
  std::string format = "text";
  bool plain = false;
  int limit = 0;
  std::string since;
  std::string until;
  std::string first;
  std::string second;
  int max_first = 0;
  int max_last = 0;
  std::string earliest;
};

// A command with a one-line summary (listed by its parent's help), and the details and
// examples of its own help.
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                     const std::string& details, const std::string& examples) {
  CLI::App* command = parent.add_subcommand(name, summary);
  std::string footer = details.empty() ? "" : details + "\n\n";
  if (!examples.empty()) footer += "Examples:\n" + examples + "\n\n";
  command->footer(footer + kExitFooter);
  return command;
}

void AddFormatOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "text (the default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

std::optional<LogDate> DateOption(const Io& io, const std::string& option, const std::string& text,
                                  bool& bad) {
  if (text.empty()) return std::nullopt;
  const auto date = ParseIsoDate(text);
  if (!date) {
    io.Message("log: " + option + " " + text + " is not a real date YYYY-MM-DD");
    bad = true;
  }
  return date;
}

}  // namespace

int RunAdmin(int argc, const char* const* argv, const Io& io) {
  CLI::App app{"Administration of the logon recorder's data files.", std::string(kToolName)};
  app.set_version_flag("--version", std::string("quillbex-admin ") + QUILLBEX_VERSION);
  app.require_subcommand(1);
  app.footer(kExitFooter);
  Arguments args;

  auto* init = AddCommand(
      app, "init", "Lay out a drive for the logon program",
      "Makes the host directory DIR when missing and lays it out as drive C: of the logon "
      "program: the program file QUILLBEX.EXE with the default settings (names up to 15 and 20 "
      "letters, earliest date 01-01-2025), the data directory LOGDATA and, with NAMES, the "
      "access list LOGDATA/ACC.ESS holding them (\"First Last\", as access add takes them). "
      "What is there already is kept: an existing program file or data directory is left as it "
      "is, and a name already listed is not added again.",
      "  quillbex-admin init \"$HOME/logon-drive\" \"John Smith\" \"Mary Jones\"\n"
      "  quillbex --drive C=\"$HOME/logon-drive\"");
  init->add_option("DIR", args.file, "The host directory to lay out as drive C:")->required();
  init->add_option("NAMES", args.keys, "Name keys for the access list, such as \"John Smith\"");

  auto* protect = AddCommand(
      app, "protect", "Protect lines of text (standard input to standard output)",
      "Reads lines of text on standard input (ending at LF, a CR before it dropped) and writes "
      "each as a protected line followed by CR LF. Refuses, naming the line, a text that "
      "would not come back as it went in: a byte of 0x80 or above, a run of more than 127 "
      "blanks, a zero byte before a single blank, or a protected form holding CR LF.",
      "  printf 'John Smith\\n' | quillbex-admin protect > ACC.ESS");
  auto* restore = AddCommand(
      app, "restore", "Restore a protected file (standard input to standard output)",
      "Reads a protected file on standard input (lines end only at CR LF) and writes each line "
      "restored, followed by LF. Stops at the first corrupt line, naming it.",
      "  quillbex-admin restore < ACC.ESS");

  auto* access =
      AddCommand(app, "access", "Edit or list the access list ACC.ESS",
                 "The access list holds one protected name key per line.",
                 "  quillbex-admin access list /var/lib/quillbex/drive_c/LOGDATA/ACC.ESS");
  access->require_subcommand(1);
  auto* access_add = AddCommand(
      *access, "add", "Add name keys",
      "Adds name keys (\"First Last\": a first name, one blank, a last name, letters A-Z and "
      "a-z only, in the case that will be typed). Creates the file when missing; a key already "
      "listed is not added again. A key that could never be matched refuses the command. "
      "With the one key -, the keys are read from standard input, one a line (empty lines "
      "skipped); any line that would be refused refuses the whole batch, naming its line.",
      "  quillbex-admin access add ACC.ESS \"John Smith\" \"Mary Jones\"\n"
      "  quillbex-admin access add ACC.ESS - < names.txt");
  auto* access_remove = AddCommand(
      *access, "remove", "Remove name keys",
      "Removes name keys. A key not in the list refuses the command. A list left without names "
      "admits no one: every logon then ends in the lock-out.",
      "  quillbex-admin access remove ACC.ESS \"John Smith\"");
  auto* access_list = AddCommand(
      *access, "list", "List the name keys",
      "Prints the name keys of the list, one a line (--format csv or json: the columns first "
      "and last), and names the lines that the logon program could never match.",
      "  quillbex-admin access list ACC.ESS\n"
      "  quillbex-admin access list --format csv ACC.ESS > names.csv");
  AddFormatOption(*access_list, args.format);
  for (auto* command : {access_add, access_remove, access_list}) {
    command->add_option("FILE", args.file, "The access list (ACC.ESS)")->required();
  }
  for (auto* command : {access_add, access_remove}) {
    command->add_option("KEYS", args.keys, "Name keys, such as \"John Smith\"")->required();
  }

  auto* passnames = AddCommand(
      app, "passnames", "Write the pass-name file PASS.WRD",
      "Writes the two pass-names to the pass-name file PASS.WRD. Without FIRST and SECOND they "
      "are read from standard input, one a line, or asked for without echo on a terminal; on "
      "the command line other users of the host can see them in the process list. Refuses an "
      "empty pass-name, one the file cannot carry and one that cannot be typed at the name "
      "prompts; warns when the first pass-name could also be typed as an ordinary first name. "
      "Put -- before pass-names that begin with -.",
      "  quillbex-admin passnames /var/lib/quillbex/drive_c/LOGDATA/PASS.WRD");
  passnames->add_option("FILE", args.file, "The pass-name file (PASS.WRD)")->required();
  auto* first = passnames->add_option("FIRST", args.first, "The first pass-name");
  auto* second = passnames->add_option("SECOND", args.second, "The second pass-name");

  auto* log = AddCommand(
      app, "log", "Show the logons of a log, newest first",
      "Shows one line per recorded logon, newest first: the name, the weekday, the date "
      "(YYYY-MM-DD) and the time (HH:MM, 24-hour) of its record in the hidden log LOG.ON, or "
      "with --plain in the plain log LOGONS.LOG. SOURCE is the data directory or a log file "
      "(one named LOGONS.LOG is read as the plain log). NAMES (\"First Last\", compared without "
      "regard to case) keep only their logons. A record that is not whole (a line missing, a "
      "last line without its line end, a corrupt or unreadable line) is shown marked as cut, "
      "and the exit status is then 1; a record whose date cannot be read is left out by --since "
      "and --until.",
      "  quillbex-admin log /var/lib/quillbex/drive_c/LOGDATA\n"
      "  quillbex-admin log -n 20 --since 2026-12-01 DIR \"John Smith\"\n"
      "  quillbex-admin log --plain --format csv DIR > logons.csv");
  log->add_option("SOURCE", args.file, "The data directory, or a log file")->required();
  log->add_option("NAMES", args.names, "Only the logons of these names");
  log->add_flag("--plain", args.plain, "Read the plain log LOGONS.LOG");
  auto* limit = log->add_option("-n,--limit", args.limit, "Only the N newest logons shown")
                    ->type_name("N")
                    ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  log->add_option("--since", args.since, "Only logons on this day or later")
      ->type_name("YYYY-MM-DD");
  log->add_option("--until", args.until, "Only logons on this day or earlier")
      ->type_name("YYYY-MM-DD");
  AddFormatOption(*log, args.format);

  auto* lastlog = AddCommand(
      app, "lastlog", "Show each listed name's latest logon",
      "For each name key of the access list ACC.ESS in the data directory DIR, in the list's "
      "order, shows its latest logon in the hidden log (or with --plain the plain log), or "
      "never. Without an access list, every name of the log.",
      "  quillbex-admin lastlog /var/lib/quillbex/drive_c/LOGDATA\n"
      "  quillbex-admin lastlog --format json DIR");
  lastlog->add_option("DIR", args.file, "The data directory")->required();
  lastlog->add_flag("--plain", args.plain, "Read the plain log LOGONS.LOG");
  AddFormatOption(*lastlog, args.format);

  auto* verify = AddCommand(
      app, "verify", "Compare LOG.ON with LOGONS.LOG in a data directory",
      "Compares the hidden log LOG.ON with the plain log LOGONS.LOG of a data directory "
      "(names matched without regard to case), record by record, and prints how many records "
      "agree and every record that does not: missing from one log, cut short by a crash or a "
      "full disk, or changed. A directory with neither log agrees (nothing recorded "
      "yet); one log without the other is a difference. Exit status 0 when they agree, 1 when "
      "they do not, 2 when the directory is missing or a log cannot be read. Warns when the "
      "directory holds no ACC.ESS (every name is then admitted), and when ACC.ESS or PASS.WRD "
      "is a symbolic link, cannot be read by this account, or can be read by other accounts.",
      "  quillbex-admin verify /var/lib/quillbex/drive_c/LOGDATA");
  verify->add_option("DIR", args.file, "The data directory")->required();

  auto* settings = AddCommand(
      app, "settings", "Show or write the settings block of QUILLBEX.EXE",
      "Shows or writes the settings block of the program file QUILLBEX.EXE: the longest first "
      "name (offset 204), the longest last name (209) and the earliest date (month 447, day "
      "463, year 479-480). Without a setting to write it shows them. A missing or short file "
      "is extended with zero bytes when writing.",
      "  quillbex-admin settings QUILLBEX.EXE --max-first 12 --earliest 01-01-2026");
  settings->add_option("FILE", args.file, "The program file (QUILLBEX.EXE)")->required();
  auto* max_first = settings->add_option("--max-first", args.max_first, "Longest first name")
                        ->check(CLI::Range(0, 255));
  auto* max_last = settings->add_option("--max-last", args.max_last, "Longest last name")
                       ->check(CLI::Range(0, 255));
  auto* earliest = settings->add_option(
      "--earliest", args.earliest,
      "Earliest date accepted, MM-DD-YYYY (1980-" + std::to_string(kLatestEarliestYear) + ")");
  bool show_wanted = false;
  auto* show = settings->add_flag("--show", show_wanted, "Show the settings (the default)");
  show->excludes(max_first)->excludes(max_last)->excludes(earliest);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The words given to passnames may be pass-names: a usage error there repeats none of them.
    if (error.get_exit_code() != 0 && passnames->parsed()) {
      io.Message(
          "passnames: wrong arguments (not repeated here, since they may hold "
          "pass-names); see quillbex-admin passnames --help");
      return kExitUsage;
    }
    return app.exit(error, io.out, io.err) == 0 ? kExitSuccess : kExitUsage;
  }

  try {
    if (init->parsed()) return RunInit(io, args.file, args.keys);
    const bool writes = access_add->parsed() || access_remove->parsed() || passnames->parsed() ||
                        (settings->parsed() && (max_first->count() > 0 || max_last->count() > 0 ||
                                                earliest->count() > 0));
    if (writes) RefuseToWriteThroughLink(args.file);
    // FILE names a DOS file: found as the logon program would find it.
    if (!verify->parsed() && !lastlog->parsed() && !args.file.empty())
      args.file = ResolveDosFile(args.file).string();
    if (log->parsed() || access->parsed()) RefuseToShowPassNames(args.file);
    if (protect->parsed()) return RunProtect(io);
    if (restore->parsed()) return RunRestore(io);
    const OutputFormat format = ParseOutputFormat(args.format).value_or(OutputFormat::kText);
    if (access_add->parsed()) {
      if (args.keys == std::vector<std::string>{"-"}) return RunAccessAddFromInput(io, args.file);
      if (std::find(args.keys.begin(), args.keys.end(), "-") != args.keys.end()) {
        io.Message("access add: - (keys from standard input) must be the only key");
        return kExitUsage;
      }
      return RunAccessAdd(io, args.file, args.keys);
    }
    if (access_remove->parsed()) return RunAccessRemove(io, args.file, args.keys);
    if (access_list->parsed()) return RunAccessList(io, args.file, format);
    if (passnames->parsed()) {
      if (first->count() != second->count()) {
        io.Message("passnames: give both pass-names or neither");
        return kExitUsage;
      }
      std::optional<PassNames> given;
      if (first->count() > 0) given = PassNames{args.first, args.second};
      return RunPassNames(io, args.file, given);
    }
    if (log->parsed()) {
      LogQuery query;
      bool bad = false;
      query.plain = args.plain;
      if (limit->count() > 0) query.limit = static_cast<std::size_t>(args.limit);
      query.since = DateOption(io, "--since", args.since, bad);
      query.until = DateOption(io, "--until", args.until, bad);
      if (bad) return kExitUsage;
      query.names = args.names;
      query.format = format;
      return RunLog(io, args.file, query);
    }
    if (lastlog->parsed()) return RunLastlog(io, args.file, args.plain, format);
    if (verify->parsed()) return RunVerify(io, args.file);
    if (settings->parsed()) {
      if (max_first->count() == 0 && max_last->count() == 0 && earliest->count() == 0) {
        return RunSettingsShow(io, args.file);
      }
      SettingsChange change;
      if (max_first->count() > 0) change.max_first = args.max_first;
      if (max_last->count() > 0) change.max_last = args.max_last;
      if (earliest->count() > 0) {
        change.earliest = ParseEarliestDate(args.earliest);
        if (!change.earliest) {
          io.Message("settings: --earliest " + args.earliest +
                     " is not a real date MM-DD-YYYY with a year of 1980-" +
                     std::to_string(kLatestEarliestYear));
          return kExitUsage;
        }
      }
      return RunSettingsWrite(io, args.file, change);
    }
  } catch (const AdminError& error) {
    io.Message(error.what());
    return error.ExitStatus();
  }
  return kExitUsage;
}

}  // namespace quillbex::admin
