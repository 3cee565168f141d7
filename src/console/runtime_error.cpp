/*
 * Keeps the running step's location in one variable that nested scope objects set and put back,
 * and stamps it on raised errors.
 */
#include "console/runtime_error.h"

#include <string>

namespace quillbex::console {
namespace {
CodeLocation current_location;
}

ProgramUnit::ProgramUnit(CodeLocation location) : previous_(current_location) {
  current_location = location;
}

// Unwinding runs this too; the exception keeps its own copy.
ProgramUnit::~ProgramUnit() { current_location = previous_; }

CodeLocation ProgramUnit::Current() { return current_location; }

RuntimeError::RuntimeError(int number, CodeLocation where)
    : std::runtime_error("error " + std::to_string(number)), number_(number), where_(where) {}

void Raise(int number) { throw RuntimeError(number, ProgramUnit::Current()); }

}  // namespace quillbex::console
