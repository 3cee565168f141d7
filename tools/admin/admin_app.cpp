#include "admin/admin_app.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "admin/access_command.h"
#include "admin/admin_error.h"
#include "admin/command_table.h"
#include "admin/init_command.h"
#include "admin/line_commands.h"
#include "admin/log_command.h"
#include "admin/passnames_command.h"
#include "admin/report_command.h"
#include "admin/rotate_command.h"
#include "admin/settings_command.h"
#include "admin/verify_command.h"

namespace quillbex::admin {

namespace {

// " log" or " access add": the words of the command the arguments named, for its help.
std::string CommandWords(const CLI::App& app) {
  std::string words;
  const CLI::App* command = &app;
  for (;;) {
    const auto parsed = command->get_subcommands();
    if (parsed.empty()) return words;
    command = parsed.front();
    words += " " + command->get_name();
  }
}

}  // namespace

int RunAdmin(int argc, const char* const* argv, const Io& io) {
  CLI::App app{"Administration of the logon recorder's data files.", std::string(kToolName)};
  app.set_version_flag("--version", std::string("quillbex-admin ") + QUILLBEX_VERSION);
  app.require_subcommand(1);
  app.footer(kExitFooter);
  CommandTable table(app);
  AddInitCommand(table);
  AddLineCommands(table);
  AddAccessCommands(table);
  AddPassNamesCommand(table);
  AddLogCommands(table);
  AddVerifyCommand(table);
  AddRotateCommand(table);
  AddReportCommand(table);
  AddSettingsCommand(table);

  const std::vector<std::string> words =
      PrepareLogArguments(std::vector<std::string>(argv, argv + argc));
  std::vector<const char*> prepared;
  for (const std::string& word : words) prepared.push_back(word.c_str());
  try {
    app.parse(static_cast<int>(prepared.size()), prepared.data());
  } catch (const CLI::ParseError& error) {
    // The words given to passnames may be pass-names: a usage error there repeats none of them.
    if (error.get_exit_code() != 0 && app.get_subcommand("passnames")->parsed()) {
      io.Message(
          "passnames: wrong arguments (not repeated here, since they may hold "
          "pass-names); see quillbex-admin passnames --help");
      return kExitUsage;
    }
    if (error.get_exit_code() == 0) return app.exit(error, io.out, io.err);  // --help, --version
    // As every message of the tool: after its name, and the help to see.
    io.Message(std::string(error.what()) + " (see quillbex-admin" + CommandWords(app) + " --help)");
    return kExitUsage;
  }

  try {
    if (const CommandAction* action = table.Parsed()) return (*action)(io);
  } catch (const AdminError& error) {
    io.Message(error.what());
    return error.ExitStatus();
  }
  return kExitUsage;
}

}  // namespace quillbex::admin
