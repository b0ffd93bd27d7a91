// A test layer that can make any host call fail, in the manner of SQLite's
// fault injection: tests arm a call by name; the implementation asks before
// doing its work.
#pragma once

#include <cstdint>

namespace zev::posix {

// The next `count` calls of `api` (after `skip` calls that work) fail with
// `error`: a Win32 error code, or an HRESULT for COM and shell calls.
void InjectFault(const char* api, uint32_t error, int count = 1, int skip = 0);
void ClearFaults();

// For the implementations: true when this call of `api` is to fail.
bool TakeFault(const char* api, uint32_t* error);

}  // namespace zev::posix
