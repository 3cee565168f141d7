#pragma once

// The commands of quillbex-admin: each adds itself to the command line, with its options,
// its help and what runs it, so that RunAdmin only parses and runs the one named.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "admin/io.h"

namespace quillbex::admin {

// Runs a parsed command; throws AdminError for what it refuses or cannot do.
using CommandAction = std::function<int(const Io&)>;

class CommandTable {
 public:
  explicit CommandTable(CLI::App& app) : app_(app) {}
  CLI::App& App() { return app_; }
  void Add(CLI::App* command, CommandAction action) {
    commands_.push_back({command, std::move(action)});
  }
  // The action of the command the arguments named; nullptr when they named none.
  const CommandAction* Parsed() const {
    for (const auto& [command, action] : commands_) {
      if (command->parsed()) return &action;
    }
    return nullptr;
  }

 private:
  CLI::App& app_;
  std::vector<std::pair<CLI::App*, CommandAction>> commands_;
};

inline constexpr const char* kExitFooter =
    "Exit status: 0 success, 1 refused (nothing written), corrupt file, a log record cut short "
    "or logs that differ, 2 usage or file error.";

// A command with a one-line summary (listed by its parent's help), and the details and
// examples of its own help.
inline CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary,
                            const std::string& details, const std::string& examples) {
  CLI::App* command = parent.add_subcommand(name, summary);
  std::string footer = details.empty() ? "" : details + "\n\n";
  if (!examples.empty()) footer += "Examples:\n" + examples + "\n\n";
  command->footer(footer + kExitFooter);
  return command;
}

inline void AddFormatOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "text (the default), csv or json")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

}  // namespace quillbex::admin
