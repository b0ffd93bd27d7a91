// zevgen: writes the UPDATE script that turns an installed tree like OLD into
// NEW, and lays out the update folder around it. Refuses, and writes nothing,
// when the updater cannot express the change.
//
// Exit status: 0 written, 1 refused (nothing written), 2 usage.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gen/OutputFolder.h"
#include "gen/ScriptCheck.h"
#include "gen/Tree.h"
#include "gen/UpdateGenerator.h"
#include "host/LinuxHost.h"

#ifndef ZEV_VERSION
// Used when the build defines no version; --version prints it.
#define ZEV_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

// Exit statuses must not be negative: ParseArguments and ReadTrees return -1 for "go on", and main
// ends on anything from 0 up.
const int kExitWritten = 0;
const int kExitRefused = 1;
const int kExitUsage = 2;

// --help prints this before kHelp on standard output; an argument error prints it after its
// message on standard error.
const char kUsage[] = "usage: zevgen -o OUT --key KEY --name NAME [--description TEXT] [--exe NAME]\n"
                      "              [--shortcut TARGET,ARGS,NAME]... [--program PATH] [--install-dir DIR]\n"
                      "              [--follow-links] [--replace] OLD NEW\n";

const char kHelp[] = "Writes the UPDATE script that turns an install like OLD into NEW (two folders)\n"
                     "and lays out the update folder OUT: OUT/UPDATE (code page 932, CR LF), the\n"
                     "files to copy below OUT/files, and the updater program when given.\n"
                     "\n"
                     "  -o, --out OUT                the update folder (new, or an empty folder; not\n"
                     "                               in OLD or NEW)\n"
                     "  --key KEY                    the registry key under HKEY_CURRENT_USER whose\n"
                     "                               ExecuteProgram names the installed program\n"
                     "  --name NAME                  the program's name in the dialog\n"
                     "  --description TEXT           its description, lines separated by commas\n"
                     "  --exe NAME                   the program ExecuteProgram names, at the top of\n"
                     "                               NEW (default: the only .exe there); zevtry\n"
                     "                               reads it from the script\n"
                     "  --shortcut TARGET,ARGS,NAME  a Start-menu shortcut NAME.LNK to TARGET (in the\n"
                     "                               install folder) with ARGS; may be repeated\n"
                     "  --program PATH               the updater program, copied into OUT\n"
                     "  --install-dir DIR            the install folder, for path lengths (default: an\n"
                     "                               assumed folder of 64 bytes)\n"
                     "  --follow-links               read symbolic links in OLD and NEW as what they\n"
                     "                               lead to (by default they are refused)\n"
                     "  --replace                    OUT may hold zevgen's earlier output: replace it\n"
                     "  --help, --version\n"
                     "\n"
                     "Folders gone in NEW have their files deleted (RM FOLDER\\*.EXT, one for each\n"
                     "extension there) and stay behind, empty: the script cannot remove folders.\n"
                     "Each is named in a warning and in the summary.\n"
                     "Refused, with nothing written: names code page 932 cannot hold or Windows\n"
                     "refuses, paths over MAX_PATH in the install, a file that became a folder or\n"
                     "back, a folder renamed in case, symbolic links, OLD the same as NEW, and a\n"
                     "script the checker finds fault with (as zevcheck --strict).\n"
                     "\n"
                     "Exit status: 0 written, 1 refused, 2 usage.\n";

// What the command line gave. m_trees takes the bare arguments in order, OLD then NEW, and
// m_installDir stays empty unless given, which later tells the checker whether the length is real
// or assumed.
struct Arguments {
    GenOptions m_options;
    std::string m_out, m_program, m_installDir;
    std::vector<std::string> m_trees;
    bool m_followLinks = false, m_replace = false;
};

void Refuse(const std::string& message)
{
    std::fprintf(stderr, "zevgen: refused: %s\n", message.c_str());
}

// Every refusal, then their count: a long list still ends with how long it was.
int RefuseAll(const std::vector<std::string>& messages)
{
    // Returns the exit status as well, so a caller can end with the call itself.
    for (const std::string& message : messages)
        Refuse(message);
    std::fprintf(stderr, "zevgen: %zu %s; nothing written\n", messages.size(),
                 messages.size() == 1 ? "refusal" : "refusals");
    return kExitRefused;
}

// Cuts at the first and the last comma, so ARGS may hold commas but TARGET and NAME cannot.
// "app.exe,/a,/b,My App" gives "app.exe", "/a,/b" and "My App", while "app.exe,,App" gives empty
// arguments. With fewer than two commas it returns false and leaves the link as it was.
bool SplitShortcut(const std::string& text, ShortcutSpec* link)
{
    size_t first = text.find(',');
    size_t last = text.rfind(',');
    if (first == std::string::npos || first == last)
        return false;
    link->m_target = text.substr(0, first);
    link->m_arguments = text.substr(first + 1, last - first - 1);
    link->m_name = text.substr(last + 1);
    return true;
}

// -1 when the command line is whole, else the exit status to end with.
int ParseArguments(int argc, char** argv, Arguments* args)
{
    bool haveKey = false, haveName = false;
    GenOptions& options = args->m_options;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that is the last word has no value. It then matches none of the value branches
        // and ends at the message for an unknown option or missing value. The next word is taken
        // as the value even when it begins with a dash.
        bool hasValue = i + 1 < argc;
        // Help and version end the run as soon as they are reached, before the required options
        // are checked.
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return kExitWritten;
        } else if (a == "--version") {
            std::printf("zevgen %s\n", ZEV_VERSION);
            return kExitWritten;
        } else if ((a == "-o" || a == "--out") && hasValue) {
            args->m_out = argv[++i];
        } else if (a == "--key" && hasValue) {
            options.m_key = argv[++i];
            haveKey = true;
        } else if (a == "--name" && hasValue) {
            options.m_name = argv[++i];
            haveName = true;
        } else if (a == "--description" && hasValue) {
            options.m_description = argv[++i];
        } else if (a == "--exe" && hasValue) {
            options.m_exe = argv[++i];
        } else if (a == "--shortcut" && hasValue) {
            ShortcutSpec link;
            if (!SplitShortcut(argv[++i], &link)) {
                std::fprintf(stderr, "zevgen: --shortcut takes TARGET,ARGS,NAME (ARGS may be empty)\n%s", kUsage);
                return kExitUsage;
            }
            options.m_shortcuts.push_back(link);
        } else if (a == "--program" && hasValue) {
            args->m_program = argv[++i];
        } else if (a == "--install-dir" && hasValue) {
            args->m_installDir = argv[++i];
        } else if (a == "--follow-links") {
            args->m_followLinks = true;
        } else if (a == "--replace") {
            // A lone "-" is not an option and counts as a folder name.
            args->m_replace = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "zevgen: unknown option or missing value: %s\n%s", a.c_str(), kUsage);
            return kExitUsage;
        } else {
            args->m_trees.push_back(a);
        }
    }
    // The key and the name are tested by flags, so an empty value given explicitly counts as
    // present. OUT is tested by its text, so an empty one counts as missing.
    if (args->m_trees.size() != 2 || args->m_out.empty() || !haveKey || !haveName) {
        std::fprintf(stderr, "zevgen: needs OLD, NEW, -o OUT, --key and --name\n%s", kUsage);
        return kExitUsage;
    }
    if (!args->m_installDir.empty()) {
        // Path lengths count in code page 932 bytes, where a kanji takes two, and include the
        // trailing separator: "C:\App" counts as 7.
        std::string bytes = zev::host::Utf8ToCp932(args->m_installDir);
        if (bytes.back() != '\\' && bytes.back() != '/')
            bytes += '\\';
        options.m_installDirBytes = static_cast<int>(bytes.size());
    }
    return -1;
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush comes before the test because a failed write may show only when the buffer is
    // emptied. A file that could not be opened also gives false here.
    return static_cast<bool>(out.flush());
}

// The whole update folder in `staging`; false with *error on an I/O failure.
bool LayOut(const std::string& staging, const Tree& newTree, const GenPlan& plan, const std::string& script,
            const std::string& program, std::string* error)
{
    std::error_code ec;
    // Paths in m_copies are relative to NEW and keep their folders below "files". A failure leaves
    // the staging folder half filled, and WriteOut removes it.
    for (const std::string& path : plan.m_copies) {
        fs::path to = fs::path(staging) / "files" / path;
        fs::create_directories(to.parent_path(), ec);
        if (!ec)
            fs::copy_file(fs::path(newTree.m_root) / path, to, ec);
        // Catches either step: the copy is skipped when its folder could not be made, so ec still
        // holds that first error.
        if (ec) {
            *error = to.string() + ": " + ec.message();
            return false;
        }
    }
    if (!program.empty()) {
        // Only the file name of the program is kept, so it lands at the top of the update folder.
        // Without options copy_file fails if that name is already there.
        fs::copy_file(program, fs::path(staging) / fs::path(program).filename(), ec);
        if (ec) {
            *error = program + ": " + ec.message();
            return false;
        }
    }
    if (!WriteBytes(staging + "/UPDATE", script)) {
        *error = staging + "/UPDATE: cannot be written";
        return false;
    }
    return true;
}

// A private prefix for the host calls the checker makes, so that zevgen
// never creates or reads the user's own. The update folder is seen there as
// C:\update, whatever characters its own path holds.
struct PrivatePrefix {
    // Empty when no folder could be made; the destructor then removes nothing.
    std::string m_dir;
    PrivatePrefix()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zevgen-prefix.XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
        // terminator.
        std::vector<char> dir(pattern.begin(), pattern.end());
        dir.push_back('\0');
        if (mkdtemp(dir.data()) != nullptr) {
            m_dir = dir.data();
            // Replaces any value the user has set, for this process and its children. It must
            // happen before the checker makes its host calls.
            setenv("ZEVUPDATE_PREFIX", m_dir.c_str(), 1);
        }
    }
    // The Windows path of the script in `staging`, or empty.
    std::string ShowAsDriveC(const std::string& staging) const
    {
        std::error_code ec;
        fs::create_directories(m_dir + "/drive_c", ec);
        // The target is made absolute because a relative one would be resolved from the link's own
        // folder. This call resets ec, but it cannot succeed without the folder from the call
        // before, so one test covers both.
        fs::create_directory_symlink(fs::absolute(staging), m_dir + "/drive_c/update", ec);
        return ec ? std::string() : "C:\\update\\UPDATE";
    }
    ~PrivatePrefix()
    {
        std::error_code ec;
        // remove_all deletes the link itself and does not follow it, so the update folder it leads
        // to is kept.
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }
};

// The trees, or why not (usage); links refused unless followed.
int ReadTrees(const Arguments& args, Tree* oldTree, Tree* newTree, std::vector<std::string>* refusals)
{
    std::string error;
    // The second tree is read only if the first one was, so error holds the message of the one
    // that failed. An unreadable tree ends with the usage status, not as a refusal.
    if (!ReadTree(args.m_trees[0], oldTree, &error, args.m_followLinks) ||
        !ReadTree(args.m_trees[1], newTree, &error, args.m_followLinks)) {
        std::fprintf(stderr, "zevgen: %s\n", error.c_str());
        return kExitUsage;
    }
    if (args.m_followLinks)
        return -1;
    // Links are collected rather than ending the run here, so main can list them together with the
    // other refusals. The label tells in which tree each one stands.
    for (const auto& [tree, label] : {std::make_pair(oldTree, "OLD"), std::make_pair(newTree, "NEW")})
        for (const std::string& link : tree->m_links)
            refusals->push_back(std::string(label) + "/" + link +
                                ": a symbolic link (give --follow-links to read it as what it leads to)");
    return -1;
}

void SayLeftBehind(const GenPlan& plan)
{
    if (plan.m_leftBehind.empty())
        return;
    // Goes to standard output as part of the summary, while the plan's warnings go to standard
    // error.
    std::printf("zevgen: %zu %s gone in NEW %s left behind, emptied (the script cannot remove folders):\n",
                plan.m_leftBehind.size(), plan.m_leftBehind.size() == 1 ? "folder" : "folders",
                plan.m_leftBehind.size() == 1 ? "is" : "are");
    for (const std::string& folder : plan.m_leftBehind)
        std::printf("  %s\n", folder.c_str());
}

// Lays out the folder beside OUT, has the checker read it, and moves it into
// place only when the checker finds nothing: a refused update leaves nothing.
int WriteOut(const Arguments& args, const Tree& newTree, const GenPlan& plan, const std::string& script)
{
    // Declared first so that the variable is set before the checker runs and the folder is removed
    // on every return below.
    PrivatePrefix prefix;
    fs::path outPath = fs::absolute(args.m_out).lexically_normal();
    // A trailing slash leaves an empty file name: "/tmp/out/" is cut to "/tmp/out". Otherwise the
    // suffix added next would name a folder inside OUT instead of one beside it.
    if (!outPath.has_filename())
        outPath = outPath.parent_path();
    std::string pattern = outPath.string() + ".zevgen-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Fails when OUT's parent folder does not exist or cannot be written to. Nothing has been laid
    // out by then, so there is nothing to clean up.
    if (mkdtemp(buffer.data()) == nullptr) {
        std::fprintf(stderr, "zevgen: cannot make a folder beside %s: %s\n", args.m_out.c_str(), std::strerror(errno));
        return kExitRefused;
    }
    const std::string staging = buffer.data();
    std::string error;
    std::vector<std::string> findings;
    bool laidOut = LayOut(staging, newTree, plan, script, args.m_program, &error);
    if (laidOut) {
        std::string scriptWindows = prefix.ShowAsDriveC(staging);
        // A script that cannot be shown becomes a finding of its own. An empty list here would
        // read as "nothing found" and let an unchecked folder into place.
        findings = scriptWindows.empty() ? std::vector<std::string>{"UPDATE: cannot be shown to the checker"}
                                         : CheckWrittenScript(scriptWindows, args.m_options.m_installDirBytes,
                                                              !args.m_installDir.empty());
    }
    // The order of the tests matters: PutInPlace must run only after a complete layout with no
    // findings. laidOut is tested by itself because findings is also empty when the checker never
    // ran.
    if (laidOut && findings.empty() && PutInPlace(staging, outPath.string(), &error)) {
        // Warnings and the summary wait until the folder is in place, so a refused run does not
        // print them.
        for (const std::string& warning : plan.m_warnings)
            std::fprintf(stderr, "zevgen: warning: %s\n", warning.c_str());
        std::printf("zevgen: %s: %zu lines, %zu %s to copy\n", args.m_out.c_str(), plan.m_lines.size(),
                    plan.m_copies.size(), plan.m_copies.size() == 1 ? "file" : "files");
        SayLeftBehind(plan);
        return kExitWritten;
    }
    // Reached when the layout, the checker or the move failed. The result of the removal is
    // ignored, so that the message below still tells the first cause.
    std::error_code ec;
    fs::remove_all(staging, ec);
    // Without findings the failure came from LayOut or PutInPlace, which were given error for
    // their reason.
    if (!findings.empty()) {
        std::vector<std::string> refusals;
        for (const std::string& finding : findings)
            refusals.push_back("the checker: " + finding);
        return RefuseAll(refusals);
    }
    std::fprintf(stderr, "zevgen: %s\n", error.c_str());
    return kExitRefused;
}

}  // namespace

// Usage errors come first and end with 2. Refusals are then gathered from all the planning steps
// and end with 1, and only then does WriteOut create the update folder.
int main(int argc, char** argv)
{
    Arguments args;
    if (int status = ParseArguments(argc, argv, &args); status >= 0)
        return status;

    Tree oldTree, newTree;
    std::vector<std::string> refusals;
    if (int status = ReadTrees(args, &oldTree, &newTree, &refusals); status >= 0)
        return status;
    // Checked before planning, so a mistyped path is a usage error and not a failed copy halfway
    // through the layout.
    if (!args.m_program.empty() && !fs::is_regular_file(args.m_program)) {
        std::fprintf(stderr, "zevgen: --program %s: no such file\n", args.m_program.c_str());
        return kExitUsage;
    }
    std::string outProblem = OutputProblem(args.m_out, args.m_trees, args.m_replace);
    // Put at the front, so a problem with OUT is listed before the links and the plan's refusals.
    if (!outProblem.empty())
        refusals.insert(refusals.begin(), outProblem);

    GenPlan plan;
    std::vector<std::string> planRefusals;
    // PlanUpdate stands first in the condition so that it runs even when there are refusals
    // already. One run then lists them all, and the user need not fix them one at a time.
    if (!PlanUpdate(oldTree, newTree, args.m_options, &plan, &planRefusals) || !refusals.empty()) {
        refusals.insert(refusals.end(), planRefusals.begin(), planRefusals.end());
        return RefuseAll(refusals);
    }
    std::string script, error;
    // A script that cannot be encoded is a single refusal, made before WriteOut creates its
    // staging folder.
    if (!EncodeScript(plan.m_lines, &script, &error))
        return RefuseAll({error});
    return WriteOut(args, newTree, plan, script);
}
