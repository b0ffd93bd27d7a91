// The Windows C runtime's text mode over a stream of bytes: what HostFopen
// gives for "rt", and what a caller with the bytes in memory reads the same
// way (the script reader's fuzz target).
#pragma once

#include <cstdio>

namespace zev::posix {

// A read-only stream that reads `binary` as text mode does: CR LF as LF, and
// nothing from the first 0x1A on. It rewinds only (fseek to 0); closing it
// closes `binary`, and so does a failure to open it. NULL with errno set
// when it cannot be made.
FILE* OpenCrtTextStream(FILE* binary);

}  // namespace zev::posix
