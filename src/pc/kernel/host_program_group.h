#pragma once

// The process group of the host program the machine is running (a card program), so that a
// request to end this process (a hang-up, a TERM) ends that program and whatever it started as
// well, instead of leaving them orphaned. The program runs as the leader of a group of its own;
// processes it leaves running after it ended keep running in that group.

#include <sys/types.h>

namespace quillbex::pc {

// The group of the program now running, or 0 when none runs.
void SetRunningProgramGroup(pid_t group);

// Sends TERM to the running program's group and notes that this process is to end; safe to
// call from a signal handler, and does nothing but the note when no program runs.
void EndRunningProgramGroup();

// Whether EndRunningProgramGroup was ever called: a program started after it is ended at once.
bool RunningProgramToEnd();

}  // namespace quillbex::pc
