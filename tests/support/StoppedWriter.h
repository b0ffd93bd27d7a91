// Crash tests of the writers that replace a file whole (a copy, the
// registry): a child process runs a write that stops at one of its stages,
// so that the test can kill it there or look at the files meanwhile.
#pragma once

#include <sys/types.h>

#include <functional>

#include "host/posix/kernel32/Faults.h"

namespace zevtest {

// Forks a child that runs `write` and, when it reaches `stage`, tells the
// parent and waits (for ever) to be killed. Returns the child's pid once it
// is there; -1, with a test failure, when the write ended first.
pid_t StartStoppedWriter(zev::posix::WriteStage stage, const std::function<void()>& write);

}  // namespace zevtest
