/*
 * Looks up a value in the machine's environment by exact name, and gives the command tail up to
 * its CR, without leading spaces and in upper case.
 */
#include "console/runtime_error.h"
#include "dos/system_values.h"

namespace quillbex::dos {

Text EnvValue(pc::Machine& machine, const Text& name) {
  const std::string_view wanted = name.View();
  if (wanted.empty() || wanted.find_first_of(" =") != std::string_view::npos) {
    console::Raise(console::err::kIllegalCall);
  }
  for (const std::string& entry : machine.kernel().Environment()) {
    const std::string_view view = entry;
    // The equals sign must follow the name directly, so PATH does not match an entry PATHEXT=.COM.
    if (view.size() > wanted.size() && view.substr(0, wanted.size()) == wanted &&
        view[wanted.size()] == '=') {
      return Text(view.substr(wanted.size() + 1));
    }
  }
  return {};
}

Text CommandTail(pc::Machine& machine) {
  std::string_view tail = machine.kernel().CommandTail();
  tail = tail.substr(0, tail.find('\r'));
  const size_t first = tail.find_first_not_of(' ');
  // A tail of nothing but spaces becomes empty.
  tail.remove_prefix(first == std::string_view::npos ? tail.size() : first);
  return Text(tail).Upper();
}

}  // namespace quillbex::dos
