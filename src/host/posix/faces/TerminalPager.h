// Shows a document on the terminal when no opener program can.
#pragma once

#include <string>

namespace zev::posix {

// Runs $PAGER, else less, else more, on a file, with the terminal's
// descriptors as its standard streams, and waits for it. The shell only
// splits $PAGER into words; the file is an argument of its own. True when
// the pager ended with status 0.
bool RunPager(const std::string& linuxPath, int ttyIn, int ttyOut);

}  // namespace zev::posix
