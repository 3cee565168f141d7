#include "host/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "host/system_log.h"
#include "pc/bios/adapter_profile.h"
#include "protect/ascii_case.h"

namespace quillbex::host {
namespace {

// A whole number in decimal or, with 0x in front, in hexadecimal, within [low, high].
int ParseNumber(const std::string& option, const std::string& text, int low, int high) {
  int base = 10;
  std::string_view digits = text;
  // 0x1F is read as 31. A bare 0x is too short for the prefix and stays decimal, where the x makes
  // it fail.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end test refuses trailing characters, as in 12a, and a value too large for int comes back
  // as an error. Negative numbers fail the range test, since the callers' low bounds are 0 or 1.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value < low || value > high) {
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

void AddDrive(Options& options, const std::string& text) {
  const size_t equals = text.find('=');
  // An equals sign at position 1 means exactly one character before it, and a length of 3 or more
  // means that the directory is not empty.
  if (equals != 1 || !protect::IsAsciiLetter(text[0]) || text.size() < 3) {
    throw UsageError("--drive takes L=DIR (a drive letter, '=', a host directory), not '" + text +
                     "'");
  }
  const char letter = protect::AsciiUpper(text[0]);
  const std::filesystem::path directory = text.substr(2);
  if (options.drives.contains(letter)) {
    throw UsageError(std::string("drive ") + letter + ": is given twice");
  }
  std::error_code error;
  // The error_code form does not throw: a path that cannot be examined counts as no directory and
  // is reported the same way.
  if (!std::filesystem::is_directory(directory, error)) {
    throw UsageError(std::string("the host directory for drive ") + letter +
                     ": does not exist: " + directory.string());
  }
  // A relative path is resolved now, against the current directory. On failure absolute gives an
  // empty path, so the path as typed is put back.
  options.drives[letter] = std::filesystem::absolute(directory, error);
  if (error) options.drives[letter] = directory;
}

// Where the command tail begins: after "--", or at the first word that is neither an option
// nor the value of one. `app` knows which options take a value.
size_t TailStart(const CLI::App& app, const std::vector<std::string>& arguments,
                 bool& has_separator) {
  has_separator = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--") {
      has_separator = true;
      return i;
    }
    if (word.size() < 2 || word[0] != '-') return i;
    if (word.find('=') != std::string::npos) continue;  // --name=value
    const CLI::Option* option = app.get_option_no_throw(word);
    // Without the skip, the FILE of --keys FILE would be taken for the start of the tail. Flags
    // expect no value, and an unknown option stays among the option words for CLI11 to refuse. If
    // the value is missing at the end, i passes the last word and the size is returned.
    if (option != nullptr && option->get_items_expected_min() > 0) ++i;  // skip its value
  }
  return arguments.size();
}

const char* kDescription =
    "The logon recorder on an emulated PC. Everything after the options (or after --) is the\n"
    "DOS command tail: its switches are /M (monochrome colours), /Q (no title window at start)\n"
    "and /N (the user's screen is neither saved nor restored), e.g. quillbex /q or\n"
    "quillbex -- -q. The DOS environment is the process environment (LOGDIR names the data\n"
    "directory, LOGCARD the clock card: SC, NC or a card program).\n\n"
    "Exit status: 0 normal end, 1 fatal error report (also when a headless script runs out\n"
    "at its key wait), 2 usage error, 3 key script used up while the program waits or idles\n"
    "(headless runs), 70 internal failure, 128+N ended by signal N.";

// The adapters --adapter names, in the order its help lists them.
constexpr std::pair<const char*, pc::AdapterKind> kAdapterNames[] = {
    {"vga", pc::AdapterKind::kVga},
    {"mcga", pc::AdapterKind::kMcga},
    {"ega", pc::AdapterKind::kEga},
    {"cga", pc::AdapterKind::kCga},
    {"mda", pc::AdapterKind::kMda},
    {"hercules", pc::AdapterKind::kHercules},
    {"hercules-plus", pc::AdapterKind::kHerculesPlus},
    {"incolor", pc::AdapterKind::kHerculesInColor},
};

// Gives the --adapter check the same table that AdapterNamed searches, so a name that passes is
// also found. The help text in DeclareOptions lists the names by hand and has to follow the table.
std::vector<std::string> AdapterNames() {
  std::vector<std::string> names;
  for (const auto& [name, kind] : kAdapterNames) names.emplace_back(name);
  return names;
}

// The adapter of a name that --adapter accepted (in any case).
pc::AdapterKind AdapterNamed(const std::string& name) {
  const std::string upper = protect::AsciiUpper(name);
  for (const auto& [known, kind] : kAdapterNames) {
    if (protect::AsciiUpper(known) == upper) return kind;
  }
  throw UsageError("no adapter named '" + name + "'");
}

// A machine is found in a text mode that its adapter has; the BIOS would give another mode
// for one it has not, and the run would not be the one asked for.
void CheckStartMode(const pc::MachineConfig& machine, const std::string& adapter, uint8_t mode) {
  const pc::AdapterProfile profile = pc::AdapterProfile::For(machine);
  // An equal number means that the adapter takes the mode asked for; a different one is what it
  // would use instead.
  if (profile.AcceptedMode(mode) == mode) return;
  std::string modes;
  // Puts the three text modes to the same test, so the message names just those this adapter has,
  // such as "2, 3".
  for (const uint8_t text_mode : {uint8_t{2}, uint8_t{3}, uint8_t{7}}) {
    if (profile.AcceptedMode(text_mode) != text_mode) continue;
    if (!modes.empty()) modes += ", ";
    modes += std::to_string(text_mode);
  }
  throw UsageError("--mode " + std::to_string(mode) + ": the " + adapter +
                   " adapter starts only in its text modes (" + modes + ")");
}

// The options' values as typed, before they are checked and converted.
struct OptionWords {
  std::vector<std::string> drives;
  std::string cwd, machine = "xt", keyboard = "101", adapter = "vga", clock;
  std::string ega_switches, mode, rows;
  std::string keys, screen, transcript, screen_format = "text", syslog_socket;
  std::string account, tty;
  bool syslog = false;
};

// The options `app` takes, each stored into `words` as typed.
void DeclareOptions(CLI::App& app, OptionWords& words) {
  app.set_version_flag("--version", std::string("quillbex ") + QUILLBEX_VERSION);
  app.add_option("--drive", words.drives,
                 "DOS drive L: is the host directory DIR (repeatable); by default C: is\n"
                 "$XDG_DATA_HOME/quillbex/drive_c (else ~/.local/share/quillbex/drive_c)")
      ->type_name("L=DIR")
      ->allow_extra_args(false);
  app.add_option("--cwd", words.cwd, "DOS drive and directory at start (default C:\\)")
      ->type_name("D:\\PATH");
  app.add_option("--machine", words.machine, "xt (default) or at")
      ->check(CLI::IsMember({"xt", "at"}, CLI::ignore_case));
  app.add_option("--keyboard", words.keyboard, "84 or 101 keys (default 101)")
      ->check(CLI::IsMember({"84", "101"}));
  app.add_option("--adapter", words.adapter,
                 "vga (default), mcga, ega, cga, mda, hercules, hercules-plus, incolor")
      ->check(CLI::IsMember(AdapterNames(), CLI::ignore_case));
  app.add_option("--ega-switches", words.ega_switches, "EGA switch setting (0-15)")->type_name("N");
  app.add_option("--mode", words.mode, "video mode at start (a text mode of the adapter: 2, 3, 7)")
      ->type_name("N");
  app.add_option("--rows", words.rows, "BIOS rows byte + 1 at start (1-256)")->type_name("N");
  app.add_option("--clock", words.clock, "DOS date and time at start")
      ->type_name("\"YYYY-MM-DD HH:MM:SS\"");
  app.add_option("--keys", words.keys,
                 "headless run: keys from FILE on a virtual clock; the terminal is not used")
      ->type_name("FILE");
  app.add_option("--screen", words.screen, "writes the screen at the end of the run")
      ->type_name("FILE");
  app.add_option("--transcript", words.transcript,
                 "writes the screen each time the program begins to wait, and at the end")
      ->type_name("FILE");
  app.add_option("--screen-format", words.screen_format,
                 "text (default): the characters of each row; cells: each row's 80 cells as\n"
                 "four hexadecimal digits, character then attribute (411E), blank-separated")
      ->check(CLI::IsMember({"text", "cells"}, CLI::ignore_case));
  app.add_flag("--syslog", words.syslog,
               "reports each recorded logon, lock-out and pass-name entry to the system\n"
               "log (facility authpriv, ident quillbex)");
  app.add_option("--syslog-socket", words.syslog_socket,
                 "the system log's socket (default /dev/log); implies --syslog")
      ->type_name("PATH");
  app.add_option("--account", words.account,
                 "the account whose session this is, as the gate that starts the recorder\n"
                 "says; only named in the system log's messages")
      ->type_name("NAME");
  app.add_option("--tty", words.tty,
                 "the session's terminal (pts/3), as the gate says; only named in the system\n"
                 "log's messages")
      ->type_name("NAME");
  app.footer(
      "Command tail: quillbex [options] [--] [/Q] [/M] [/N]\n"
      "Example: quillbex --drive C=/var/lib/quillbex/drive_c --syslog /q");
}

// An account or terminal name for the log's messages: printable ASCII without blanks or
// backslashes, so that it can neither forge a line nor pass for another word of the message.
std::string SessionName(const std::string& option, const std::string& name) {
  constexpr std::size_t kLongest = 64;
  const bool plain = std::all_of(name.begin(), name.end(),
                                 [](char c) { return c > ' ' && c < '\x7f' && c != '\\'; });
  if (!plain || name.size() > kLongest) {
    throw UsageError(option + " takes a name of at most " + std::to_string(kLongest) +
                     " printable characters without blanks");
  }
  return name;
}

// Checks the typed values and sets `options` from them; throws UsageError.
void TakeOptions(const OptionWords& words, Options& options) {
  for (const std::string& d : words.drives) AddDrive(options, d);
  if (!words.cwd.empty()) ParseDosDirectory(words.cwd, options.cwd_drive, options.cwd_directory);
  options.machine.machine_class =
      protect::AsciiUpper(words.machine) == "AT" ? pc::MachineClass::kAt : pc::MachineClass::kXt;
  options.machine.keyboard =
      words.keyboard == "84" ? pc::KeyboardKind::k84 : pc::KeyboardKind::k101;
  options.machine.adapter = AdapterNamed(words.adapter);
  if (!words.ega_switches.empty()) {
    options.machine.ega_switches =
        static_cast<uint8_t>(ParseNumber("--ega-switches", words.ega_switches, 0, 15));
  }
  if (!words.mode.empty()) {
    const auto start_mode = static_cast<uint8_t>(ParseNumber("--mode", words.mode, 0, 255));
    CheckStartMode(options.machine, words.adapter, start_mode);
    options.machine.initial_mode = start_mode;
  }
  if (!words.rows.empty()) {
    options.machine.bios_rows_byte =
        static_cast<uint8_t>(ParseNumber("--rows", words.rows, 1, 256) - 1);
  }
  if (!words.clock.empty()) options.clock = ParseClock(words.clock);
  if (!words.keys.empty()) options.keys = words.keys;
  if (!words.screen.empty()) options.screen = words.screen;
  if (!words.transcript.empty()) options.transcript = words.transcript;
  if (!words.syslog_socket.empty()) {
    options.system_log = words.syslog_socket;
  } else if (words.syslog) {
    options.system_log = kSystemLogSocket;
  }
  options.account = SessionName("--account", words.account);
  options.tty = SessionName("--tty", words.tty);
  options.screen_format = protect::AsciiUpper(words.screen_format) == "CELLS" ? ScreenFormat::kCells
                                                                              : ScreenFormat::kText;
}

}  // namespace

pc::DosDateTime ParseClock(const std::string& text) {
  pc::DosDateTime t;
  char tail = 0;
  // The widths keep each number short enough for an int. The %c catches a character after the
  // seconds: 1990-01-02 10:20:30x fills seven fields, not six, and is refused.
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                           &t.hour, &t.minute, &t.second, &tail);
  // Seconds may be left out: 1990-01-02 10:20 fills five fields and means 10:20:00.
  if (fields == 5) t.second = 0;
  const bool shape = fields == 6 || fields == 5;
  // ok() knows the length of the months: 1990-02-29 is refused and 1992-02-29 taken. A negative
  // month or day turns into a number far too large in the cast and fails there as well.
  const std::chrono::year_month_day date{std::chrono::year{t.year},
                                         std::chrono::month{static_cast<unsigned>(t.month)},
                                         std::chrono::day{static_cast<unsigned>(t.day)}};
  if (!shape || !date.ok() || t.year < 1980 || t.year > 2099 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    throw UsageError("--clock takes \"YYYY-MM-DD HH:MM:SS\" (a date from 1980 to 2099), not '" +
                     text + "'");
  }
  return t;
}

void ParseDosDirectory(const std::string& text, char& drive, std::string& directory) {
  if (text.size() < 2 || text[1] != ':' || !protect::IsAsciiLetter(text[0])) {
    throw UsageError("--cwd takes a DOS drive and directory such as C:\\ or D:\\LOGS, not '" +
                     text + "'");
  }
  drive = protect::AsciiUpper(text[0]);
  std::vector<std::string> parts;
  std::string part;
  // Closes the part collected so far. Empty parts, from doubled or trailing separators, and single
  // dots are dropped; two dots take back the part before them and do nothing at the root.
  auto end_part = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(protect::AsciiUpper(part));
    }
    part.clear();
  };
  // Begins after the colon, so C:LOGS and C:\LOGS give the same directory.
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '/') {
      end_part();
    } else {
      part += c;
    }
  }
  // The last part may have no separator after it, so it is closed here.
  end_part();
  directory.clear();
  // c:\logs\..\data/x ends as drive C and \DATA\X. Each part gets a backslash before it and none
  // after it; the root, with no parts, is a lone backslash.
  for (const std::string& p : parts) directory += "\\" + p;
  if (directory.empty()) directory = "\\";
}

std::string SessionOrigin(const Options& options) {
  std::string origin;
  if (!options.account.empty()) origin = "for account " + options.account;
  if (!options.tty.empty()) origin += (origin.empty() ? "on " : " on ") + options.tty;
  return origin;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  Options options;
  OptionWords words;
  CLI::App app{kDescription, "quillbex"};
  DeclareOptions(app, words);

  bool has_separator = false;
  const size_t tail_start = TailStart(app, arguments, has_separator);
  std::vector<std::string> option_words(arguments.begin(),
                                        arguments.begin() + static_cast<long>(tail_start));
  // The separator itself is left out. The words are joined by single blanks, so the arguments --
  // -q /m give the tail "-q /m".
  for (size_t i = tail_start + (has_separator ? 1 : 0); i < arguments.size(); ++i) {
    if (!options.command_tail.empty()) options.command_tail += ' ';
    options.command_tail += arguments[i];
  }

  try {
    std::reverse(option_words.begin(), option_words.end());  // CLI11 takes them from the back
    app.parse(option_words);
  } catch (const CLI::CallForHelp&) {
    // Help and version are kinds of ParseError in CLI11, so their handlers have to stand before
    // the general one.
    result.output = app.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.output = app.version() + "\n";
    return result;
  } catch (const CLI::ParseError& error) {
    result.exit_status = kUsageExitStatus;
    result.error =
        std::string("quillbex: ") + error.what() + "\nRun with --help for more information.\n";
    return result;
  }

  try {
    TakeOptions(words, options);
  } catch (const UsageError& error) {
    result.exit_status = kUsageExitStatus;
    result.error = std::string("quillbex: ") + error.what() + "\n";
    return result;
  }
  // Set last, because filled options are what tells the caller to start the run.
  result.options = std::move(options);
  return result;
}

}  // namespace quillbex::host
