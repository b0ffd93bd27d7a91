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

#include "gen/ScriptCheck.h"
#include "gen/Tree.h"
#include "gen/UpdateGenerator.h"
#include "host/LinuxHost.h"

#ifndef ZEV_VERSION
#define ZEV_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

const int kExitWritten = 0;
const int kExitRefused = 1;
const int kExitUsage = 2;

const char kUsage[] = "usage: zevgen -o OUT --key KEY --name NAME [--description TEXT]\n"
                      "              [--shortcut TARGET,ARGS,NAME]... [--program PATH] [--install-dir DIR] OLD NEW\n";

const char kHelp[] = "Writes the UPDATE script that turns an install like OLD into NEW (two folders)\n"
                     "and lays out the update folder OUT: OUT/UPDATE (code page 932, CR LF), the\n"
                     "files to copy below OUT/files, and the updater program when given.\n"
                     "\n"
                     "  -o, --out OUT                the update folder (new, or an empty folder)\n"
                     "  --key KEY                    the registry key under HKEY_CURRENT_USER whose\n"
                     "                               ExecuteProgram names the installed program\n"
                     "  --name NAME                  the program's name in the dialog\n"
                     "  --description TEXT           its description, lines separated by commas\n"
                     "  --shortcut TARGET,ARGS,NAME  a Start-menu shortcut NAME.LNK to TARGET (in the\n"
                     "                               install folder) with ARGS; may be repeated\n"
                     "  --program PATH               the updater program, copied into OUT\n"
                     "  --install-dir DIR            the install folder, for path lengths (default: an\n"
                     "                               assumed folder of 64 bytes)\n"
                     "  --help, --version\n"
                     "\n"
                     "Refused, with nothing written: names code page 932 cannot hold or Windows\n"
                     "refuses, paths over MAX_PATH in the install, folders gone in NEW (the updater\n"
                     "cannot remove folders), a file that became a folder or back, a folder renamed\n"
                     "in case, and a script the checker finds fault with.\n"
                     "\n"
                     "Exit status: 0 written, 1 refused, 2 usage.\n";

void Refuse(const std::string& message)
{
    std::fprintf(stderr, "zevgen: refused: %s\n", message.c_str());
}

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

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The whole update folder in `staging`; false with *error on an I/O failure.
bool LayOut(const std::string& staging, const std::string& newRoot, const GenPlan& plan, const std::string& script,
            const std::string& program, std::string* error)
{
    std::error_code ec;
    for (const std::string& path : plan.m_copies) {
        fs::path to = fs::path(staging) / "files" / path;
        fs::create_directories(to.parent_path(), ec);
        if (!ec)
            fs::copy_file(fs::path(newRoot) / path, to, ec);
        if (ec) {
            *error = to.string() + ": " + ec.message();
            return false;
        }
    }
    if (!program.empty()) {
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
// never creates or reads the user's own.
struct PrivatePrefix {
    std::string m_dir;
    PrivatePrefix()
    {
        char dir[] = "/tmp/zevgen-prefix.XXXXXX";
        if (mkdtemp(dir) != nullptr) {
            m_dir = dir;
            setenv("ZEVUPDATE_PREFIX", dir, 1);
        }
    }
    ~PrivatePrefix()
    {
        std::error_code ec;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    GenOptions options;
    std::string out, program, installDir;
    std::vector<std::string> trees;
    bool haveKey = false, haveName = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return kExitWritten;
        } else if (a == "--version") {
            std::printf("zevgen %s\n", ZEV_VERSION);
            return kExitWritten;
        } else if ((a == "-o" || a == "--out") && hasValue) {
            out = argv[++i];
        } else if (a == "--key" && hasValue) {
            options.m_key = argv[++i];
            haveKey = true;
        } else if (a == "--name" && hasValue) {
            options.m_name = argv[++i];
            haveName = true;
        } else if (a == "--description" && hasValue) {
            options.m_description = argv[++i];
        } else if (a == "--shortcut" && hasValue) {
            ShortcutSpec link;
            if (!SplitShortcut(argv[++i], &link)) {
                std::fprintf(stderr, "zevgen: --shortcut takes TARGET,ARGS,NAME (ARGS may be empty)\n%s", kUsage);
                return kExitUsage;
            }
            options.m_shortcuts.push_back(link);
        } else if (a == "--program" && hasValue) {
            program = argv[++i];
        } else if (a == "--install-dir" && hasValue) {
            installDir = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "zevgen: unknown option or missing value: %s\n%s", a.c_str(), kUsage);
            return kExitUsage;
        } else {
            trees.push_back(a);
        }
    }
    if (trees.size() != 2 || out.empty() || !haveKey || !haveName) {
        std::fprintf(stderr, "zevgen: needs OLD, NEW, -o OUT, --key and --name\n%s", kUsage);
        return kExitUsage;
    }
    bool installDirGiven = !installDir.empty();
    if (installDirGiven) {
        std::string bytes = zev::host::Utf8ToCp932(installDir);
        if (bytes.back() != '\\' && bytes.back() != '/')
            bytes += '\\';
        options.m_installDirBytes = static_cast<int>(bytes.size());
    }

    Tree oldTree, newTree;
    std::string error;
    if (!ReadTree(trees[0], &oldTree, &error) || !ReadTree(trees[1], &newTree, &error)) {
        std::fprintf(stderr, "zevgen: %s\n", error.c_str());
        return kExitUsage;
    }
    if (!program.empty() && !fs::is_regular_file(program)) {
        std::fprintf(stderr, "zevgen: --program %s: no such file\n", program.c_str());
        return kExitUsage;
    }
    std::error_code ec;
    if (fs::exists(out, ec) && !(fs::is_directory(out, ec) && fs::is_empty(out, ec))) {
        Refuse(out + " exists and is not an empty folder");
        return kExitRefused;
    }

    GenPlan plan;
    std::vector<std::string> refusals;
    if (!PlanUpdate(oldTree, newTree, options, &plan, &refusals)) {
        for (const std::string& message : refusals)
            Refuse(message);
        return kExitRefused;
    }
    std::string script;
    if (!EncodeScript(plan.m_lines, &script, &error)) {
        Refuse(error);
        return kExitRefused;
    }

    // Laid out beside OUT and moved into place only when the checker finds
    // nothing, so a refused update leaves nothing behind.
    PrivatePrefix prefix;
    fs::path outPath = fs::absolute(out).lexically_normal();
    if (!outPath.has_filename())
        outPath = outPath.parent_path();
    std::string pattern = outPath.string() + ".zevgen-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::fprintf(stderr, "zevgen: cannot make a folder beside %s\n", out.c_str());
        return kExitRefused;
    }
    std::string staging = buffer.data();
    bool laidOut = LayOut(staging, trees[1], plan, script, program, &error);
    std::vector<std::string> findings;
    if (laidOut)
        findings = CheckWrittenScript(staging + "/UPDATE", options.m_installDirBytes, installDirGiven);
    if (!laidOut || !findings.empty() || std::rename(staging.c_str(), outPath.c_str()) != 0) {
        if (!laidOut)
            std::fprintf(stderr, "zevgen: %s\n", error.c_str());
        else if (!findings.empty())
            for (const std::string& finding : findings)
                Refuse("the checker: " + finding);
        else
            std::fprintf(stderr, "zevgen: cannot move the update folder into %s: %s\n", out.c_str(),
                         std::strerror(errno));
        fs::remove_all(staging, ec);
        return kExitRefused;
    }
    std::printf("zevgen: %s: %zu lines, %zu files to copy\n", out.c_str(), plan.m_lines.size(), plan.m_copies.size());
    return kExitWritten;
}
