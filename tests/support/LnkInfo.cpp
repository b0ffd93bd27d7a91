#include "support/LnkInfo.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace zevtest {

LnkInfoResult RunLnkInfo(const std::string& linuxPath)
{
    LnkInfoResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = "lnkinfo";
    char* argv[] = {program.data(), const_cast<char*>(linuxPath.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.exitStatus = 127;
        result.output = "lnkinfo could not be started (install liblnk-utils)";
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return result;
}

std::string LnkInfoField(const std::string& output, const std::string& field)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of('\t');
        if (start == std::string::npos || line.compare(start, field.size(), field) != 0)
            continue;
        size_t after = start + field.size();
        if (after >= line.size() || (line[after] != '\t' && line[after] != ' '))
            continue;
        size_t colon = line.find(": ", after);
        if (colon == std::string::npos) {
            if (line.back() == ':')
                return "";
            continue;
        }
        return line.substr(colon + 2);
    }
    return "<absent>";
}

}  // namespace zevtest
