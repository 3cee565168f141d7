#include "e2e/e2e_support.h"

#include <sys/wait.h>

#include <cstdlib>

#include "host/default_drive.h"

namespace quillbex::e2e {

CommandResult RunShell(const std::string& command) {
  testing::TempDir outputs;
  const std::string out = (outputs.path() / "out").string();
  const std::string err = (outputs.path() / "err").string();
  const std::string full = command + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  const int status = std::system(full.c_str());
  CommandResult result;
  if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = outputs.ReadFile("out");
  result.err = outputs.ReadFile("err");
  return result;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Sandbox::Sandbox() {
  const std::vector<uint8_t> image = host::ProgramFileImage();
  drive_.WriteFile("QUILLBEX.EXE", std::string(image.begin(), image.end()));
}

std::string Sandbox::Environment() const {
  const std::string home = home_.path().string();
  // TERM, TMUX and TZ as the caller has them: a run in a terminal needs the first two (tmux
  // sets TMUX in its panes), dates the last.
  return "env -i TERM=\"${TERM:-}\" ${TMUX+TMUX=\"$TMUX\"} ${TZ+TZ=\"$TZ\"} HOME=" + Quote(home) +
         " XDG_DATA_HOME=" + Quote(home + "/data") + " XDG_STATE_HOME=" + Quote(home + "/state") +
         " PATH=/usr/bin:/bin LANG=C.UTF-8";
}

std::string Sandbox::Command(const std::string& arguments) const {
  return Environment() + " " + Quote(QUILLBEX_BINARY) + " --drive " +
         Quote("C=" + drive_.path().string()) + " " + arguments;
}

std::string Sandbox::WriteHomeFile(const std::string& name, const std::string& text) const {
  home_.WriteFile(name, text);
  return (home_.path() / name).string();
}

}  // namespace quillbex::e2e
