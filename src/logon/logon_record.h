#pragma once

// The record of one logon: the name line and the accessed line appended to the plain log
// LOGONS.LOG and, protected, to the hidden log LOG.ON, both in DataDir.

#include <cstdint>

#include "logon/program_context.h"
#include "pc/kernel/dos_kernel.h"

namespace quillbex::logon {

// Appends the two lines of this logon, dated by the DOS clock, to both logs. LOG.ON ends with
// the protected attributes (read-only, hidden, system); those of LOGONS.LOG are never touched.
void RecordLogon(ProgramContext& context, const Text& first_name, const Text& last_name);

// The 12-hour form of a time text hh:mm:ss (hours 0 to 23): " 9:05 AM", " 12:30 PM".
Text TwelveHourTime(const Text& time);

// The form flag of DateText: 0 for the long form, any other value for the short one.
inline constexpr int16_t kLongDateForm = 0;
inline constexpr int16_t kShortDateForm = 1;

// Writes the text of `date` into the start of `buffer` and sets `length` to the number of
// characters written: the long form (kLongDateForm) "Tuesday, August 14, 1990", the short
// form (any other flag) "Tue, Aug 14, 1990". A buffer of fewer than 30 characters gets nothing and
// length 0. The rest of the buffer is left as it was.
void DateText(Text& buffer, int16_t& length, int16_t form_flag, const pc::DosDate& date);

// The same for today's date as DOS gives it.
void DateText(pc::Machine& machine, Text& buffer, int16_t& length, int16_t form_flag);

}  // namespace quillbex::logon
