#pragma once

// The host's requests to end the program (a hang-up or a TERM signal; INT and QUIT are
// ignored). Their handlers only note the signal and wake a waiting poll() through a pipe; the
// real terminal's waits then throw pc::HostSignal, so the program ends through the ordinary
// ways out and the terminal is restored.

namespace quillbex::host {

// Installs the handlers (once; later calls do nothing). Throws std::runtime_error when the
// wake pipe cannot be made.
void InstallTerminationHandlers();

// For a run without a terminal, which a hang-up or TERM ends as it would any process: a card
// program running then is ended first, with what it started; whatever handled the signal
// before (or its default) follows. Installed once; a signal ignored at the time stays ignored.
void InstallHeadlessTerminationHandlers();

// The signal that asked the program to end, or 0.
int PendingTerminationSignal();

// Readable once a termination signal came; -1 before InstallTerminationHandlers.
int TerminationWakeFd();

}  // namespace quillbex::host
