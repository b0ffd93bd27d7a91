/*
 * Hands a file and the terminal to a pager in a child process and blocks until it ends, ignoring
 * interrupt and quit in this process meanwhile.
 */
#include "TerminalPager.h"

#include <cerrno>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zev::posix {

bool RunPager(const std::string& linuxPath, int ttyIn, int ttyOut)
{
    // Each exec replaces the shell, so the status waited for below is the pager's own.
    static const char kScript[] = "if [ -n \"$PAGER\" ]; then exec $PAGER \"$1\"; fi; "
                                  "if command -v less >/dev/null 2>&1; then exec less \"$1\"; fi; exec more \"$1\"";
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_adddup2(&actions, ttyIn, 0);
    posix_spawn_file_actions_adddup2(&actions, ttyOut, 1);
    posix_spawn_file_actions_adddup2(&actions, ttyOut, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // Ignored signals stay ignored across exec, so without this reset the pager would inherit the
    // SIG_IGN set below.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // Ctrl-C in the pager is the pager's, as with system().
    struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    std::string file = linuxPath;
    char arg0[] = "sh", arg1[] = "-c", arg3[] = "zevupdate-pager";
    // After the script, sh takes the next word as $0 and the file as $1.
    char* argv[] = {arg0, arg1, const_cast<char*>(kScript), arg3, file.data(), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    int status = 0;
    bool ok = false;
    if (rc == 0) {
        // A signal handled here can interrupt the wait while the pager still runs, so it is taken
        // up again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Reached after a failed spawn too, so the caller's handlers come back either way.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

}  // namespace zev::posix
