// What the Linux host tells the person running the program on stderr: why a
// registry change was not saved, why a file call failed. A terminal face may
// draw over it while it runs, so on a terminal every note is said again when
// the program ends, in the order it was first said.
#pragma once

#include <string>

namespace zev::posix {

// Puts `note` (one line, with its end) on stderr; with `once`, only when it
// has not been said yet.
void SayOnStderr(const std::string& note, bool once);

}  // namespace zev::posix
