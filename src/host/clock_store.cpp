#include "host/clock_store.h"

#include <fstream>
#include <string>
#include <system_error>

namespace quillbex::host {

std::chrono::milliseconds FileClockStore::Load() {
  std::ifstream in(file_);
  long long milliseconds = 0;
  if (!(in >> milliseconds)) return {};
  return std::chrono::milliseconds{milliseconds};
}

void FileClockStore::Save(std::chrono::milliseconds offset) {
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  // Written beside and renamed over, so that a crash never leaves half a number.
  const std::filesystem::path temporary = file_.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << offset.count() << '\n';
    if (!out) return;
  }
  std::filesystem::rename(temporary, file_, ignored);
}

}  // namespace quillbex::host
