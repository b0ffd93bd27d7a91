/*
 * Forks the work and has the parent take signals one at a time with sigwait, so that stopping the
 * child and removing the prefix run as ordinary code and not inside a handler. A child that exits
 * normally leaves the prefix alone and only hands back its status. The signal mask and the SIGCHLD
 * action are saved before the fork and put back on each path that returns.
 */
#include "try/ChildRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace {

// Does nothing: with SIGCHLD blocked, sigwait takes the signal before the handler would run.
void NoteChild(int)
{}

void RemovePrefix(const std::string& prefix, bool keep)
{
    if (keep) {
        std::fprintf(stderr, "zevtry: interrupted; prefix kept: %s\n", prefix.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(prefix, ec);
}

// Ends zevtry the way the signal would have ended it.
[[noreturn]] void EndBy(int sig, const sigset_t& mask)
{
    std::fflush(stdout);
    std::fflush(stderr);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // The restored mask may itself block sig, and raise would then return without ending the
    // process.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace

int RunInChild(const std::string& prefix, bool keep, const std::function<int()>& work)
{
    sigset_t stops, saved;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&stops, sig);
    // SIGCHLD is ignored by default, and an ignored signal may never become
    // pending: a handler makes it one that sigwait sees.
    struct sigaction onChild = {};
    onChild.sa_handler = NoteChild;
    struct sigaction savedChild;
    sigaction(SIGCHLD, &onChild, &savedChild);
    sigprocmask(SIG_BLOCK, &stops, &saved);
    // Text still buffered at the fork would be in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        sigaction(SIGCHLD, &savedChild, nullptr);
        return -1;
    }
    if (child == 0) {
        // A parent killed outright takes the child with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no death signal would come;
        // a changed parent id shows it.
        if (getppid() != parent)
            _exit(127);
        sigaction(SIGCHLD, &savedChild, nullptr);
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        int status = work();
        std::fflush(stdout);
        std::exit(status);
    }

    for (;;) {
        int sig = 0;
        if (sigwait(&stops, &sig) != 0)
            continue;
        if (sig == SIGCHLD) {
            int status = 0;
            // SIGCHLD also comes when the child merely stops or continues; waitpid then returns 0
            // and the loop waits on.
            if (waitpid(child, &status, WNOHANG) != child)
                continue;
            if (WIFEXITED(status)) {
                sigprocmask(SIG_SETMASK, &saved, nullptr);
                sigaction(SIGCHLD, &savedChild, nullptr);
                return WEXITSTATUS(status);
            }
            std::fprintf(stderr, "zevtry: the run ended by signal %d (%s)\n", WTERMSIG(status),
                         strsignal(WTERMSIG(status)));
            RemovePrefix(prefix, keep);
            int died = WTERMSIG(status);
            if (died == SIGINT || died == SIGTERM || died == SIGHUP)
                EndBy(died, saved);
            sigprocmask(SIG_SETMASK, &saved, nullptr);
            sigaction(SIGCHLD, &savedChild, nullptr);
            // Any other signal becomes a status: SIGKILL, number 9, gives 137.
            return 128 + died;
        }
        kill(child, SIGKILL);
        // kill returns before the child is gone, so it is reaped before the prefix is removed.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        RemovePrefix(prefix, keep);
        EndBy(sig, saved);
    }
}
