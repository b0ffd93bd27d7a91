// The reason a file call failed, for the person running the program: the
// update's log names only the step that failed, so the Linux program says
// the system's reason on stderr, and zevtry reads it back.
#pragma once

#include <string>

#include "Win32Types.h"

namespace zev::posix {

// Remembers a failed call on `windowsPath` (code page 932): its Win32 error
// and errno as the call left it, which counts only when it is the Linux
// failure behind that error. Says it on stderr when SayFailedCalls is on.
void NoteFailedCall(const char* action, LPCSTR windowsPath, DWORD error, int err);

// Whether each failed call is said on stderr at once (and, on a terminal
// that a face may have drawn over, again when the program ends).
void SayFailedCalls(bool on);

// The last failed call as one line without its end ("C:\...\a.dll: cannot
// delete: Permission denied (ERROR_ACCESS_DENIED)"); empty when none failed
// since the last ForgetFailedCalls.
std::string LastFailedCall();
void ForgetFailedCalls();

}  // namespace zev::posix
