#pragma once

// The date and time confirmation, right before the logon record: unless a self-setting card
// keeps the clock, the person at the keyboard types the date and the time, which are checked
// and set as the DOS date and time; then the system date must pass the date rules, or the
// likely causes are shown and both questions come again.

#include "logon/program_context.h"

namespace quillbex::logon {

// Every prompt and message appears at the cursor in the colour in force. Before each showing of
// either question the keyboard is let through again (the access check held it off) and Num
// Lock and Caps Lock are switched off. A wrong answer gets one message, that of the first test
// it fails, and the question again, as often as it takes.
void ConfirmDateTime(ProgramContext& context);

}  // namespace quillbex::logon
