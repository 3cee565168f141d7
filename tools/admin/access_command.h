#pragma once

// The access list ACC.ESS: one protected line per admitted name key ("First Last").

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "admin/command_table.h"
#include "admin/io.h"
#include "admin/table_output.h"

namespace quillbex::admin {

// Whether the logon program could match every key and the list carry it; each key that fails
// is named on the message stream, after `message_prefix`.
bool AllNameKeysGood(const Io& io, const std::vector<std::string>& keys,
                     std::string_view message_prefix = "");

// Adds the name keys not yet in the list, in the order given, after the existing lines; the
// file is created when missing. Every key is checked first: one the logon program could never
// match, or the file could not carry, refuses the whole command and nothing is written.
int RunAccessAdd(const Io& io, const std::filesystem::path& file,
                 const std::vector<std::string>& keys);

// The same for name keys read from `io.in`, one a line (ending at LF, a CR before it dropped;
// empty lines skipped). Any line that would be refused refuses the whole batch, each such line
// named by its number, and nothing is written.
int RunAccessAddFromInput(const Io& io, const std::filesystem::path& file);

// Removes every line holding one of the keys. A key that is not in the list refuses the whole
// command. Removing the last name leaves a list that admits no one (every logon then ends in
// the lock-out), which the command warns about.
int RunAccessRemove(const Io& io, const std::filesystem::path& file,
                    const std::vector<std::string>& keys);

// The name keys of the list, one a line (or as CSV or JSON with the columns first and last, a
// key split at its first blank); lines the logon program could never match are named on the
// message stream.
int RunAccessList(const Io& io, const std::filesystem::path& file,
                  OutputFormat format = OutputFormat::kText);

// The restored name keys of an existing access list, in its order. A corrupt line refuses
// (kExitRefused), as does a missing file (kExitUsage).
std::vector<std::string> ReadAccessKeys(const std::filesystem::path& file);

// access add, remove and list.
void AddAccessCommands(CommandTable& table);

}  // namespace quillbex::admin
