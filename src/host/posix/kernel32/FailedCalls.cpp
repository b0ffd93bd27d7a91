/*
 * Turns a failed file call into one readable line, keeps the latest such line for the whole
 * process, and can print it as it happens. NoteFailedCall first decides whether the errno it was
 * given belongs to the Win32 error, then takes the reason from strerror or from the table of
 * Windows texts and adds the error's name or number. Printing and reading back share one record
 * under one mutex, so the calls may come from different threads. Printing is off until
 * SayFailedCalls turns it on, but the line is kept either way.
 */
#include "FailedCalls.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "Encoding.h"
#include "FileCommon.h"
#include "StderrNotes.h"

namespace zev::posix {
namespace {

// Every field is read and written with `mutex` held; `last` is empty until a call fails.
struct FailedCalls {
    std::mutex mutex;
    bool say = false;
    std::string last;
};

FailedCalls& State()
{
    static FailedCalls* state = new FailedCalls;  // never destroyed: a call made as the program ends may fail too
    return *state;
}

// The error's name, as a person searching for it would type it.
const char* ErrorName(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "ERROR_FILE_NOT_FOUND";
    case ERROR_PATH_NOT_FOUND:
        return "ERROR_PATH_NOT_FOUND";
    case ERROR_ACCESS_DENIED:
        return "ERROR_ACCESS_DENIED";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "ERROR_NOT_ENOUGH_MEMORY";
    case ERROR_SHARING_VIOLATION:
        return "ERROR_SHARING_VIOLATION";
    // The plain numbers here match kErrorGenFailure, kErrorDiskFull and kErrorFileTooLarge in
    // FileCommon.h.
    case 31:
        return "ERROR_GEN_FAILURE";
    case 112:
        return "ERROR_DISK_FULL";
    case 223:
        return "ERROR_FILE_TOO_LARGE";
    case ERROR_INVALID_PARAMETER:
        return "ERROR_INVALID_PARAMETER";
    case ERROR_INVALID_NAME:
        return "ERROR_INVALID_NAME";
    case ERROR_DIR_NOT_EMPTY:
        return "ERROR_DIR_NOT_EMPTY";
    case ERROR_ALREADY_EXISTS:
        return "ERROR_ALREADY_EXISTS";
    case ERROR_FILENAME_EXCED_RANGE:
        return "ERROR_FILENAME_EXCED_RANGE";
    default:
        // Null makes NoteFailedCall print the number instead, so 267 ends the line with "(Windows
        // error 267)".
        return nullptr;
    }
}

// What Windows says for the errors the file calls give without a Linux call
// behind them.
const char* WindowsText(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
        return "The system cannot find the path specified";
    case ERROR_ACCESS_DENIED:
        return "Access is denied";
    case ERROR_SHARING_VIOLATION:
        return "The process cannot access the file because it is being used by another process";
    case 112:
        return "There is not enough space on the disk";
    case ERROR_INVALID_NAME:
        return "The filename, directory name, or volume label syntax is incorrect";
    default:
        return "The call failed";
    }
}

// Whether errno holds the Linux call's failure behind `error`, not a
// leftover of an earlier call.
bool ErrnoAgrees(int err, DWORD error)
{
    if (err == 0)
        return false;
    // ENOENT is settled here because Win32ErrorFromErrno would look for the folder of the path,
    // and the path passed below is empty.
    if (err == ENOENT)
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return Win32ErrorFromErrno(err, std::string()) == error;
}

}  // namespace

void NoteFailedCall(const char* action, LPCSTR windowsPath, DWORD error, int err)
{
    // A sharing violation found in our own table may come with a leftover EACCES. That maps to
    // ERROR_ACCESS_DENIED, so it is dropped and the Windows text is used.
    if (!ErrnoAgrees(err, error))
        err = 0;
    std::string line = Cp932ToUtf8(windowsPath != nullptr ? windowsPath : "") + ": " + action + ": " +
                       (err != 0 ? std::strerror(err) : WindowsText(error));
    const char* name = ErrorName(error);
    line += name != nullptr ? std::string(" (") + name + ")" : " (Windows error " + std::to_string(error) + ")";

    FailedCalls& state = State();
    // Held through the printing too, so lines are said in the order they are remembered.
    std::lock_guard<std::mutex> guard(state.mutex);
    state.last = line;
    if (state.say)
        SayOnStderr("zevupdate: " + line + "\n", false);
}

void SayFailedCalls(bool on)
{
    FailedCalls& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.say = on;
}

std::string LastFailedCall()
{
    FailedCalls& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.last;
}

void ForgetFailedCalls()
{
    FailedCalls& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.last.clear();
}

}  // namespace zev::posix
