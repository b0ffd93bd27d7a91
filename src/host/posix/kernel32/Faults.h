// A test layer that can make any host call fail, in the manner of SQLite's
// fault injection: tests arm a call by name; the implementation asks before
// doing its work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev::posix {

// Every call that can be made to fail, by the name InjectFault takes: the
// Win32 calls, the COM methods ("IPersistFile::Save") and the Linux calls a
// copy rests on ("O_TMPFILE", "linkat", "AT_EMPTY_PATH").
const std::vector<std::string_view>& FaultPoints();

// The next `count` calls of `api` (after `skip` calls that work) fail with
// `error`: a Win32 error code, or an HRESULT for COM and shell calls. A name
// that is not among FaultPoints() throws std::invalid_argument: it would
// arm nothing, and the test would pass without its fault.
void InjectFault(const char* api, uint32_t error, int count = 1, int skip = 0);
void ClearFaults();

// For the implementations: true when this call of `api` is to fail. `api`
// must be among FaultPoints(); the process ends when it is not.
bool TakeFault(const char* api, uint32_t* error);

// The stages of writing a file whole (a copy, the registry hive, a
// shortcut), where crash tests stop a writer and other tests watch it. The
// hook is given the stage and the file (Linux path) that gets the new
// contents.
enum class WriteStage {
    kLocked,       // the registry's writer holds its lock, nothing read yet
    kTempCreated,  // the file written exists, nothing in it yet
    kHalfWritten,  // part of the data is in it
    kWritten,      // complete (and synced where the writer syncs), not in place yet
    kReplaced,     // in place (the registry's writer still holds its lock)
};
using WriteStageHook = void (*)(WriteStage stage, const std::string& target);
void SetWriteStageHookForTest(WriteStageHook hook);

// For the writers: passes a stage to the hook, when one is set.
void AtWriteStage(WriteStage stage, const std::string& target);

}  // namespace zev::posix
