// zevtry: tries an update folder on a scratch copy of an install, with the
// updater's own code, and shows what the run did.
#include <cstdio>
#include <string>
#include <vector>

#include "try/TryRun.h"

#ifndef ZEV_VERSION
// Stands in when the build passes no ZEV_VERSION of its own, so that --version has something to
// print.
#define ZEV_VERSION "0"
#endif

namespace {

const char kUsage[] = "usage: zevtry [--expect NEW] [--exe NAME] [--install-dir DIR] [--key KEY] [--keep]\n"
                      "              UPDATE_FOLDER OLD_INSTALL\n";

// The default install folder and the exit statuses are written out here as plain text, so a change
// to kDefaultInstallDir in TryRun.cpp or to the kTry constants in TryRun.h must be repeated here.
const char kHelp[] = "Runs the update in UPDATE_FOLDER with the updater's own code against a copy of\n"
                     "OLD_INSTALL, in a private prefix whose registry says the program of the\n"
                     "script's first REG line is installed there; prints the log as the dialog\n"
                     "shows it, the status, the failing step and why it failed, and what changed\n"
                     "(files, folders, shortcuts, registry keys). UPDATE_FOLDER and OLD_INSTALL\n"
                     "are only read: symbolic links in them are read through, and the copies hold\n"
                     "plain files and folders only. Ctrl-C, SIGTERM or SIGHUP removes the prefix.\n"
                     "\n"
                     "  --expect NEW       compare the result with the tree NEW, byte for byte (also\n"
                     "                     after a failed run); empty folders that NEW lacks are\n"
                     "                     listed and accepted, since the script cannot remove them\n"
                     "  --exe NAME         the program's file in OLD_INSTALL, which ExecuteProgram\n"
                     "                     names; its folder is the install folder (default: the\n"
                     "                     program zevgen named in UPDATE, else the only .exe at\n"
                     "                     the top of OLD_INSTALL)\n"
                     "  --install-dir DIR  where the copy of OLD_INSTALL goes (default:\n"
                     "                     C:\\Program Files\\App)\n"
                     "  --key KEY          the registry key whose ExecuteProgram is set (default:\n"
                     "                     the first REG line's)\n"
                     "  --keep             keep the prefix and print where it is\n"
                     "  --help, --version\n"
                     "\n"
                     "Exit status: 0 the run succeeded (and equals NEW), 1 the run failed,\n"
                     "2 usage or nothing to try, 3 the run succeeded but differs from NEW.\n";

}  // namespace

// Options and folders may be mixed freely, since whatever is no option is collected in order of
// appearance. The disk is not touched until TryUpdate, so a usage error returns kTryCannot with
// nothing to undo.
int main(int argc, char** argv)
{
    TryOptions options;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that needs a value matches its branch only when an argument follows it. With
        // "zevtry U O --exe", argc is 4 and --exe is at i = 3, so hasValue is false and the
        // argument falls through to the branch for unknown options, whose message therefore covers
        // both cases.
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return kTrySucceeded;
        } else if (a == "--version") {
            std::printf("zevtry %s\n", ZEV_VERSION);
            return kTrySucceeded;
        } else if (a == "--expect" && hasValue) {
            // The extra step of i keeps the value from being read as a folder on the next pass. An
            // option given twice keeps its last value.
            options.m_expect = argv[++i];
        } else if (a == "--exe" && hasValue) {
            options.m_exe = argv[++i];
        } else if (a == "--install-dir" && hasValue) {
            options.m_installDir = argv[++i];
        } else if (a == "--key" && hasValue) {
            options.m_key = argv[++i];
        } else if (a == "--keep") {
            options.m_keep = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to get here and counts as a folder; a folder whose name
            // starts with a dash can be given as ./-name.
            std::fprintf(stderr, "zevtry: unknown option or missing value: %s\n%s", a.c_str(), kUsage);
            return kTryCannot;
        } else {
            folders.push_back(a);
        }
    }
    // Fewer or more than two is refused, because the folders are told apart by position alone: the
    // update first, the old install second.
    if (folders.size() != 2) {
        std::fprintf(stderr, "zevtry: needs UPDATE_FOLDER and OLD_INSTALL\n%s", kUsage);
        return kTryCannot;
    }
    options.m_updateFolder = folders[0];
    options.m_oldInstall = folders[1];
    return TryUpdate(options);
}
