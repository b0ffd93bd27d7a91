// The Linux program's entry: picks the face that shows the dialogs, then
// runs the application as WinMain would.
#include "host/posix/Encoding.h"
#include "host/posix/Headless.h"
#include "host/posix/TerminalFace.h"
#include "host/toolkit/Toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* faceName = std::getenv("ZEVUPDATE_FACE");
    bool headless = faceName != nullptr && std::strcmp(faceName, "headless") == 0;
    if (!headless && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        std::fprintf(stderr,
                     "zevupdate: needs a terminal on standard input and output "
                     "(or ZEVUPDATE_FACE=headless for commands on standard input)\n");
        return 2;
    }
    std::unique_ptr<zev::posix::Face> face;
    if (headless) {
        face = zev::posix::MakeHeadlessProcessFace(std::cin, std::cout, std::cerr);
    } else {
        face.reset(zev::posix::CreateTerminalFace());
        if (face == nullptr) {
            std::fprintf(stderr, "zevupdate: cannot drive this terminal (TERM=%s)\n",
                         std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
            return 2;
        }
    }
    zev::posix::SetFace(face.get());

    // The command line as Windows gives it to WinMain: the arguments after
    // the program's name, in the ANSI code page.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += zev::posix::Utf8ToCp932(argv[i]);
    }

    int result = AfxWinMain(GetModuleHandleA(NULL), NULL, commandLine.data(), SW_SHOWNORMAL);
    std::cout.flush();
    zev::posix::SetFace(nullptr);
    return result;
}
