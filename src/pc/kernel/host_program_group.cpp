#include "pc/kernel/host_program_group.h"

#include <signal.h>

#include <cerrno>

namespace quillbex::pc {
namespace {

volatile sig_atomic_t running_group = 0;
volatile sig_atomic_t to_end = 0;

}  // namespace

void SetRunningProgramGroup(pid_t group) {
  running_group = group;
  // A request that came before (even while the program was being started) ends it at once.
  if (group > 0 && to_end != 0) kill(-group, SIGTERM);
}

void EndRunningProgramGroup() {
  const int saved_errno = errno;
  to_end = 1;
  const pid_t group = running_group;
  if (group > 0) kill(-group, SIGTERM);
  errno = saved_errno;
}

bool RunningProgramToEnd() { return to_end != 0; }

}  // namespace quillbex::pc
