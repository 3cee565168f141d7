#include "console/runtime_error.h"
#include "dos/system_values.h"

namespace quillbex::dos {
namespace {

namespace err = console::err;

constexpr int kMaxCommandLength = 124;  // what fits in the command tail with "/C " and CR

// The console's keyboard and timer hooks stay out for as long as the command runs.
class HooksSuspended {
 public:
  explicit HooksSuspended(console::Console& console) : console_(console) {
    console_.SuspendHooks();
  }
  ~HooksSuspended() { console_.ResumeHooks(); }
  HooksSuspended(const HooksSuspended&) = delete;
  HooksSuspended& operator=(const HooksSuspended&) = delete;

 private:
  console::Console& console_;
};

}  // namespace

void RunCommand(console::Console& console, const Text& command) {
  if (command.Length() > kMaxCommandLength) console::Raise(err::kIllegalCall);
  const std::string tail = "/C " + command.Bytes() + "\r";
  Text processor = EnvValue(console.machine(), "COMSPEC");
  if (processor.Empty()) processor = "\\COMMAND.COM";

  pc::DosStatus status;
  {
    HooksSuspended suspended(console);
    status = console.machine().kernel().Exec(processor.View(), tail);
  }
  if (status.ok()) return;
  console::Raise(status.error() == pc::DosError::kInsufficientMemory ? err::kOutOfMemory
                                                                     : err::kIllegalCall);
}

}  // namespace quillbex::dos
