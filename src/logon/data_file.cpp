#include "logon/data_file.h"

#include "dos/dos_scopes.h"
#include "dos/error_numbers.h"
#include "dos/yes_no.h"

namespace quillbex::logon {
namespace {

int16_t Code(pc::DosError error) { return static_cast<int16_t>(error); }

pc::DosError ErrorOf(int16_t status) {
  return static_cast<pc::DosError>(static_cast<uint16_t>(status));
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
  if (pc::SaysNoSuchEntry(ErrorOf(found)) && queried == Code(pc::DosError::kFileNotFound))
    return false;
  if (!pc::SaysNoSuchEntry(ErrorOf(found))) dos::RaiseFor(ErrorOf(found));
  // An entry that is no file, as opening it would report; or the query's own failure.
  dos::RaiseFor(dos::IsYes(queried) ? pc::DosError::kAccessDenied : ErrorOf(queried));
}

int16_t SetDataFileAttributes(ProgramContext& context, const Text& path, int16_t attributes) {
  // A drive error fails the call instead of ending the program at once, so that the second
  // try is made.
  const dos::CriticalErrorsFail drive_errors_fail(context.machine);
  const dos::PathArgument argument(path);
  const int16_t status = context.file_services.SetAttributes(argument, attributes);
  if (dos::IsYes(status)) return status;
  return context.file_services.SetAttributes(argument, attributes);
}

void HideDataFile(ProgramContext& context, const Text& path) {
  const int16_t status = SetDataFileAttributes(context, path, kProtectedAttributes);
  if (!dos::IsYes(status)) dos::RaiseFor(ErrorOf(status));
}

}  // namespace quillbex::logon
