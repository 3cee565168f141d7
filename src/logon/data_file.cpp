#include "logon/data_file.h"

#include "dos/error_numbers.h"
#include "dos/yes_no.h"

namespace quillbex::logon {
namespace {

int16_t Code(pc::DosError error) { return static_cast<int16_t>(error); }

pc::DosError ErrorOf(int16_t status) {
  return static_cast<pc::DosError>(static_cast<uint16_t>(status));
}

bool SaysNoSuchFile(int16_t status) {
  return status == Code(pc::DosError::kFileNotFound) || status == Code(pc::DosError::kNoMoreFiles);
}

}  // namespace

bool FindDataFile(ProgramContext& context, const Text& path) {
  const dos::PathArgument argument(path);
  dos::FileServices& services = context.file_services;
  const int16_t found = services.FindFirst(argument, kFindHiddenAndSystem);
  if (found == 0) return true;
  // The search passes over directories and over links that lead nowhere; the attribute query
  // sees every entry, so the two together tell that the name is free.
  int16_t attributes = 0;
  const int16_t queried = services.GetAttributes(argument, attributes);
  if (SaysNoSuchFile(found) && queried == Code(pc::DosError::kFileNotFound)) return false;
  if (!SaysNoSuchFile(found)) dos::RaiseFor(ErrorOf(found));
  // An entry that is no file, as opening it would report; or the query's own failure.
  dos::RaiseFor(dos::IsYes(queried) ? pc::DosError::kAccessDenied : ErrorOf(queried));
}

}  // namespace quillbex::logon
