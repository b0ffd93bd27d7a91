// The Linux program's entry: answers --help and --version, refuses anything
// else on its command line, picks the face that shows the dialogs, then runs
// the application as WinMain would.
#include "host/posix/kernel32/Encoding.h"
#include "host/posix/kernel32/FailedCalls.h"
#include "host/posix/faces/Headless.h"
#include "host/posix/kernel32/Paths.h"
#include "host/posix/faces/TerminalFace.h"
#include "host/toolkit/Toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A wrong command line, as sysexits.h has it.
constexpr int kExitUsage = 64;

// Where the program is, read without touching the prefix.
std::string ProgramDir()
{
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return ".";
    path.resize(static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "Usage: zevupdate [--help | --version]\n"
                 "\n"
                 "Shows the \"ZEV update\" dialog in this terminal for the UPDATE script beside\n"
                 "the program (%s/UPDATE, Shift-JIS text) and runs the update when asked.\n"
                 "When the dialog closes, its log is written to standard output (UTF-8);\n"
                 "the dialog itself then uses /dev/tty, so `zevupdate | tee update.log` works.\n"
                 "The dialog and the log are UTF-8 whatever the locale: the terminal must show UTF-8.\n"
                 "\n"
                 "Environment:\n"
                 "  ZEVUPDATE_PREFIX  the folder laid out as a Wine prefix (default ~/.zevupdate):\n"
                 "                    C:\\ is <prefix>/drive_c, HKEY_CURRENT_USER <prefix>/user.reg\n"
                 "  ZEVUPDATE_OPEN    the program that opens the readme (default xdg-open; when\n"
                 "                    none opens it, it is shown with $PAGER or less)\n"
                 "  ZEVUPDATE_FACE    \"headless\": commands on standard input instead of a terminal\n"
                 "\n"
                 "Exit status: 0 after a normal end, 1 when the last update run failed,\n"
                 "2 when there is no terminal to draw on, 64 for a wrong command line;\n"
                 "Ctrl-C and SIGTERM end it by their signal (a shell shows 130 and 143).\n",
                 ProgramDir().c_str());
}

bool IsAnsweringOption(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0;
}

// The first argument of a command line the program does not take, named.
std::string WhatIsWrong(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (IsAnsweringOption(argv[i]))
            continue;
        if (argv[i][0] == '-')
            return std::string("unknown option '") + argv[i] + "'";
        return std::string("unexpected argument '") + argv[i] + "': the program reads the UPDATE beside itself";
    }
    return std::string(argv[1]) + " must be the only argument";
}

// The script the program will look for, as the program finds it; empty
// when it is there.
std::string MissingScript()
{
    char module[1024] = {0};
    ::GetModuleFileNameA(NULL, module, sizeof module - 1);
    std::string script = module;
    script = script.substr(0, script.rfind('\\') + 1) + "UPDATE";
    if (FILE* file = HostFopen(script.c_str(), "rt")) {
        std::fclose(file);
        return std::string();
    }
    std::string linuxPath;
    return zev::posix::ToLinuxPath(script.c_str(), &linuxPath) ? linuxPath : zev::posix::Cp932ToUtf8(script);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zevupdate %s\n", ZEV_VERSION);
        return 0;
    }
    // The program reads the UPDATE beside itself and takes nothing else: a
    // mistyped option must not open the dialog as if it had been understood.
    if (argc > 1) {
        std::fprintf(stderr, "zevupdate: %s\n\n", WhatIsWrong(argc, argv).c_str());
        PrintUsage(stderr);
        return kExitUsage;
    }

    const char* faceName = std::getenv("ZEVUPDATE_FACE");
    bool headless = faceName != nullptr && std::strcmp(faceName, "headless") == 0;
    std::unique_ptr<zev::posix::Face> face;
    if (headless) {
        face = zev::posix::MakeHeadlessProcessFace(std::cin, std::cout, std::cerr);
    } else {
        std::string whyNot;
        zev::posix::TerminalFace* terminal = zev::posix::CreateTerminalFace(&whyNot);
        if (terminal == nullptr) {
            std::fprintf(stderr, "%s\n", whyNot.c_str());
            return 2;
        }
        face.reset(terminal);
        std::string missing = MissingScript();
        if (!missing.empty())
            terminal->SayWhenClosed("zevupdate: no UPDATE script at " + missing +
                                    " (the program reads the UPDATE beside itself)");
    }
    zev::posix::SetFace(face.get());
    // The log names the step that failed; stderr says why.
    zev::posix::SayFailedCalls(true);

    // The command line as Windows gives it to WinMain: nothing follows the
    // program's name.
    char commandLine[] = "";
    int result = AfxWinMain(GetModuleHandleA(NULL), NULL, commandLine, SW_SHOWNORMAL);
    std::cout.flush();
    zev::posix::SetFace(nullptr);
    return result;
}
