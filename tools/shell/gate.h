#pragma once

// The login-shell gate: a session of the account reaches its real shell only after the
// recorder, run on the session's terminal, ends with status 0 (a recorded logon or the
// pass-names). A session without a terminal runs nothing, unless the configuration lets the
// account through; each let-through and each refusal is reported to the system log.

#include <filesystem>
#include <string>
#include <vector>

namespace quillbex::shell {

// Where the gate finds what it trusts: fixed when it is built, never taken from the session.
struct GateSettings {
  std::filesystem::path config;      // gate.conf
  std::filesystem::path system_log;  // the system log's socket
  std::filesystem::path gate;        // this program, so that it never runs itself as the shell
};

// Runs the gate for argv `arguments`; returns only when nothing more is run: the exit status
// (1 for a refusal, the recorder's status when it ends otherwise than with 0).
int RunGate(const GateSettings& settings, const std::vector<std::string>& arguments);

// Ignores the signal keys (Ctrl-C, Ctrl-\, Ctrl-Z), so that they break out of no step of the
// gate; the real shell gets them back.
void IgnoreSignalKeys();

}  // namespace quillbex::shell
