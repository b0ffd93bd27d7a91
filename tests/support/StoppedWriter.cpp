#include "support/StoppedWriter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevtest {

namespace {

zev::posix::WriteStage g_stopAt;
int g_stoppedFd = -1;

void StopAndWait(zev::posix::WriteStage stage, const std::string& /*target*/)
{
    if (stage != g_stopAt)
        return;
    char c = 's';
    if (write(g_stoppedFd, &c, 1) != 1)
        _exit(4);
    for (;;)
        pause();
}

}  // namespace

pid_t StartStoppedWriter(zev::posix::WriteStage stage, const std::function<void()>& write)
{
    int stopped[2];
    if (pipe(stopped) != 0) {
        ADD_FAILURE() << "pipe";
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        close(stopped[0]);
        g_stopAt = stage;
        g_stoppedFd = stopped[1];
        zev::posix::SetWriteStageHookForTest(StopAndWait);
        write();
        _exit(3);  // the write ended without reaching the stage
    }
    close(stopped[1]);
    char c = 0;
    const bool reached = child > 0 && read(stopped[0], &c, 1) == 1;
    close(stopped[0]);
    if (!reached) {
        ADD_FAILURE() << "the writer did not reach the stage";
        if (child > 0)
            waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

}  // namespace zevtest
