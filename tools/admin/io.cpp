/*
 * Drains a stream into one string, block by block.
 */
#include "admin/io.h"

namespace quillbex::admin {

std::string ReadAll(std::istream& in) {
  std::string data;
  char buffer[8192];
  // A short last block fails the read but still has bytes.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return data;
}

}  // namespace quillbex::admin
