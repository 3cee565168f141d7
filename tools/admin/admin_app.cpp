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
    return app.exit(error, io.out, io.err) == 0 ? kExitSuccess : kExitUsage;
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
