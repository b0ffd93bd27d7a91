// zevtry: tries an update folder on a scratch copy of an install, with the
// updater's own code, and shows what the run did.
#include <cstdio>
#include <string>
#include <vector>

#include "try/TryRun.h"

#ifndef ZEV_VERSION
#define ZEV_VERSION "0"
#endif

namespace {

const char kUsage[] = "usage: zevtry [--expect NEW] [--exe NAME] [--keep] UPDATE_FOLDER OLD_INSTALL\n";

const char kHelp[] = "Runs the update in UPDATE_FOLDER with the updater's own code against a copy of\n"
                     "OLD_INSTALL, in a private prefix whose registry says the program of the\n"
                     "script's first REG line is installed there; prints the log as the dialog\n"
                     "shows it, the status, and what changed (files, folders, shortcuts, registry\n"
                     "keys). UPDATE_FOLDER and OLD_INSTALL are only read.\n"
                     "\n"
                     "  --expect NEW   compare the result with the tree NEW\n"
                     "  --exe NAME     the program's file in the install (default: the first\n"
                     "                 SHORTCUT's target, else the only .exe at the top)\n"
                     "  --keep         keep the prefix and print where it is\n"
                     "  --help, --version\n"
                     "\n"
                     "Exit status: 0 the run succeeded (and equals NEW), 1 the run failed,\n"
                     "2 usage or nothing to try, 3 the run succeeded but differs from NEW.\n";

}  // namespace

int main(int argc, char** argv)
{
    TryOptions options;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return kTrySucceeded;
        } else if (a == "--version") {
            std::printf("zevtry %s\n", ZEV_VERSION);
            return kTrySucceeded;
        } else if (a == "--expect" && hasValue) {
            options.m_expect = argv[++i];
        } else if (a == "--exe" && hasValue) {
            options.m_exe = argv[++i];
        } else if (a == "--keep") {
            options.m_keep = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "zevtry: unknown option or missing value: %s\n%s", a.c_str(), kUsage);
            return kTryCannot;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 2) {
        std::fprintf(stderr, "zevtry: needs UPDATE_FOLDER and OLD_INSTALL\n%s", kUsage);
        return kTryCannot;
    }
    options.m_updateFolder = folders[0];
    options.m_oldInstall = folders[1];
    return TryUpdate(options);
}
