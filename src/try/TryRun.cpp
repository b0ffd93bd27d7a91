#include "try/TryRun.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "gen/Tree.h"
#include "host/LinuxHost.h"
#include "host/winapi.h"
#include "names/WindowsNames.h"
#include "plan/ScriptCommand.h"
#include "plan/ScriptLineReader.h"
#include "try/ChildRun.h"
#include "try/DialogRun.h"
#include "try/ExpectCheck.h"
#include "try/PrivateCopy.h"

namespace fs = std::filesystem;

namespace {

// Where the update folder's copy goes in the prefix, below C:\.
const char kUpdaterFolder[] = "Update";
const char kDefaultInstallDir[] = "C:\\Program Files\\App";
const char kFailureMarker[] = "\xE2\x86\x92 \xE5\xA4\xB1\xE6\x95\x97";           // the run's failure marker, UTF-8
const char kNoMatchEnd[] = " \xE3\x82\x92\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC";  // " をコピー", UTF-8
// zevgen's comment line that names the program: ; ExecuteProgram names "NAME" ...
const char kProgramLine[] = "; ExecuteProgram names \"";

std::string Utf8(const std::string& cp932)
{
    return zev::host::Cp932ToUtf8(cp932);
}

int Cannot(const std::string& message)
{
    std::fprintf(stderr, "zevtry: %s\n", message.c_str());
    return kTryCannot;
}

// The plan as the updater reads it, without detecting anything: the same
// line reader and plan code, over the copied script.
bool ReadPlan(const std::string& scriptWindows, CSafeList<TargetEntry>* plan)
{
    FILE* file = HostFopen(scriptWindows.c_str(), "rt");
    if (file == NULL)
        return false;
    ScriptLine line;
    while (ReadScriptLine(file, &line)) {
        if (line.IsIgnoredReg())
            EndLastTarget(*plan);
        else if (!line.IsIgnored())
            AddLineToPlan(*plan, line.m_text);
    }
    std::fclose(file);
    return true;
}

// Whether a script line starts with the keyword REG, read as the updater
// reads keywords: ASCII letters in either case.
bool StartsWithRegKeyword(const std::string& line)
{
    if (line.size() < 4 || line[3] != ' ')
        return false;
    for (size_t i = 0; i < 3; ++i)
        if ((line[i] & ~0x20) != "REG"[i])
            return false;
    return true;
}

// The program zevgen named in its comment line before the first REG line
// (code page 932); empty when there is none.
std::string ProgramZevgenNamed(const std::string& scriptLinux)
{
    std::ifstream in(scriptLinux, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (StartsWithRegKeyword(line))
            break;
        if (line.compare(0, sizeof kProgramLine - 1, kProgramLine) != 0)
            continue;
        size_t end = line.find('"', sizeof kProgramLine - 1);
        if (end != std::string::npos)
            return line.substr(sizeof kProgramLine - 1, end - (sizeof kProgramLine - 1));
    }
    return "";
}

// The program's file in the install, UTF-8 with '\' between names:
// --exe, else the one zevgen named, else the only .exe at the top of OLD.
// Never a shortcut's target: that may lie in any folder of the install.
bool FindProgram(const TryOptions& options, const std::string& scriptLinux, const Tree& install, std::string* exe)
{
    *exe = !options.m_exe.empty() ? options.m_exe : Utf8(ProgramZevgenNamed(scriptLinux));
    if (exe->empty()) {
        std::vector<std::string> exes;
        for (const auto& [path, entry] : install.m_entries)
            if (!entry.m_isFolder && path.find('/') == std::string::npos && path.size() > 4 &&
                zev::names::SameNameIgnoringCase(path.substr(path.size() - 4), ".exe"))
                exes.push_back(path);
        if (exes.size() != 1)
            return false;
        *exe = exes[0];
    }
    std::replace(exe->begin(), exe->end(), '/', '\\');
    return true;
}

// The folders of --install-dir below C:\ (UTF-8), or why it cannot be one.
bool InstallDirParts(const std::string& given, std::vector<std::string>* parts, std::string* why)
{
    std::string path = given;
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() < 4 || (path.compare(0, 3, "C:\\") != 0 && path.compare(0, 3, "c:\\") != 0)) {
        *why = "--install-dir " + given + ": give a folder on C:, such as C:\\Program Files\\Vendor\\App";
        return false;
    }
    size_t start = 3;
    while (start <= path.size()) {
        size_t end = std::min(path.find('\\', start), path.size());
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find_first_of("<>:\"|?*") != std::string::npos) {
            *why = "--install-dir " + given + ": \"" + part + "\" is no folder name";
            return false;
        }
        parts->push_back(part);
        start = end + 1;
    }
    std::string cp932;
    if (!zev::host::Utf8ToCp932(path, &cp932)) {
        *why = "--install-dir " + given + ": holds characters that code page 932 cannot hold";
        return false;
    }
    return true;
}

// Every key of HKEY_CURRENT_USER that holds values or no subkeys, by its
// full name (UTF-8).
std::set<std::string> RegistryKeys()
{
    std::set<std::string> keys;
    zev::host::ForEachCurrentUserKey([&](const std::string& name, bool hasValues, bool hasSubkeys) {
        if (!hasSubkeys || hasValues)
            keys.insert("HKEY_CURRENT_USER\\" + name);
    });
    return keys;
}

// The shortcut files in the Start-menu Programs folder.
std::set<std::string> Shortcuts()
{
    std::set<std::string> links;
    std::string folder;
    if (!zev::host::ToLinuxPath(zev::host::ProgramsDirWindows().c_str(), &folder))
        return links;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            links.insert(fs::relative(it->path(), folder).string());
    return links;
}

void PrintLinksFollowed(const Tree& tree, const char* label)
{
    for (const std::string& link : tree.m_links)
        std::printf("note: %s/%s is a symbolic link: copied as what it leads to\n", label, link.c_str());
}

struct Prefix {
    std::string m_dir;
    std::string m_driveC;
    std::string m_updaterLinux;
    std::string m_installLinux;
    std::string m_installWindows;  // without a trailing backslash, UTF-8
};

// Copies the update folder and the install into the prefix, from trees read
// through their links: the copies hold no link that leads out of them.
int CopyIn(const TryOptions& options, const Tree& oldTree, const Prefix& prefix)
{
    Tree updateTree;
    std::string error;
    if (!ReadTree(options.m_updateFolder, &updateTree, &error))
        return Cannot(error);
    PrintLinksFollowed(updateTree, "UPDATE_FOLDER");
    PrintLinksFollowed(oldTree, "OLD");
    std::error_code ec;
    fs::create_directories(fs::path(prefix.m_installLinux).parent_path(), ec);
    if (ec)
        return Cannot(prefix.m_installLinux + ": " + ec.message());
    if (!CopyTreeWithoutLinks(updateTree, prefix.m_updaterLinux, &error) ||
        !CopyTreeWithoutLinks(oldTree, prefix.m_installLinux, &error))
        return Cannot("cannot copy into the prefix: " + error);
    return kTrySucceeded;
}

// ExecuteProgram as a Windows machine holds it: the path as it is, so that a
// name code page 932 cannot hold exactly (an OLD folder or program named
// with e-acute or U+00A5) is refused as Windows' program refuses it, and the
// run shows the program not installed rather than updated elsewhere.
bool SetUpProgram(const std::string& key, const std::string& executeProgramUtf8)
{
    return zev::host::SetCurrentUserString(Utf8(key), "ExecuteProgram", executeProgramUtf8);
}

void PrintChanges(const Tree& oldTree, const Tree& after, const std::set<std::string>& linksBefore,
                  const std::set<std::string>& keysBefore, const std::string& setUpKey)
{
    std::printf("changes:\n");
    for (const TreeChange& change : CompareTrees(oldTree, after))
        std::printf("  %s\n", DescribeChange(change).c_str());
    for (const std::string& link : Shortcuts())
        if (!linksBefore.count(link))
            std::printf("  + shortcut %s\n", link.c_str());
    for (const std::string& registryKey : RegistryKeys())
        if (!keysBefore.count(registryKey))
            std::printf("  + registry key %s%s\n", registryKey.c_str(),
                        zev::host::RegNamesEqual(registryKey, setUpKey) ? " (set up by zevtry)" : "");
}

// The whole try, in the child process, with the prefix made.
int TryInPrefix(const TryOptions& options, const Prefix& prefix)
{
    Tree oldTree;
    std::string error;
    if (!ReadTree(options.m_oldInstall, &oldTree, &error))
        return Cannot(error);
    if (int status = CopyIn(options, oldTree, prefix); status != kTrySucceeded)
        return status;

    CSafeList<TargetEntry> plan;
    const std::string updaterWindows = std::string("C:\\") + kUpdaterFolder + "\\";
    if (!ReadPlan(updaterWindows + "UPDATE", &plan) || plan.GetCount() == 0)
        return Cannot("the script names no program (no REG line is read)");
    std::string exe;
    if (!FindProgram(options, prefix.m_updaterLinux + "/UPDATE", oldTree, &exe))
        return Cannot("which file is the program? Give --exe NAME (the script does not name it, and there is not "
                      "exactly one .exe in " +
                      options.m_oldInstall + ")");
    const std::string key = options.m_key.empty() ? std::string(plan.ElementAt(0).m_regKey.GetBuffer())
                                                  : zev::host::Utf8ToCp932(options.m_key);
    const std::string executeProgram = prefix.m_installWindows + "\\" + exe;
    const std::string installFolder = executeProgram.substr(0, executeProgram.rfind('\\') + 1);

    std::set<std::string> keysBefore = RegistryKeys();
    std::set<std::string> linksBefore = Shortcuts();
    if (!SetUpProgram(key, executeProgram))
        return Cannot("cannot write the registry key " + Utf8(key));
    const std::string setUpKey = "HKEY_CURRENT_USER\\" + Utf8(key);
    std::printf("installed: %s ExecuteProgram = %s\n", setUpKey.c_str(), executeProgram.c_str());
    std::printf("install folder: %s (OLD is copied to %s)\n", installFolder.c_str(), prefix.m_installWindows.c_str());

    zev::host::ForgetFailedFileCalls();
    DialogOutcome outcome = RunDialog(prefix.m_updaterLinux + "/zevupdate.exe");
    PrintRun(outcome);
    if (!outcome.m_ran)
        return kTryFailed;

    Tree after;
    if (!ReadTree(prefix.m_installLinux, &after, &error))
        return Cannot(error);
    PrintChanges(oldTree, after, linksBefore, keysBefore, setUpKey);
    if (options.m_keep)
        std::printf("prefix kept: %s\n", prefix.m_dir.c_str());

    int expected = options.m_expect.empty() ? kTrySucceeded : CompareWithExpected(after, options.m_expect);
    return outcome.m_failed ? kTryFailed : expected;
}

// A new private folder for the prefix, in $TMPDIR or /tmp.
bool MakePrefixDir(std::string* dir)
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zevtry.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return false;
    *dir = buffer.data();
    return true;
}

}  // namespace

int TryUpdate(const TryOptions& options)
{
    std::vector<std::string> installParts;
    std::string why;
    if (!InstallDirParts(options.m_installDir.empty() ? kDefaultInstallDir : options.m_installDir, &installParts, &why))
        return Cannot(why);
    if (zev::names::SameNameIgnoringCase(installParts[0], kUpdaterFolder))
        return Cannot("--install-dir " + options.m_installDir + ": C:\\" + kUpdaterFolder +
                      " holds the update folder's copy; give another folder");
    if (!fs::is_regular_file(fs::path(options.m_updateFolder) / "UPDATE"))
        return Cannot(options.m_updateFolder + " holds no UPDATE");

    Prefix prefix;
    if (!MakePrefixDir(&prefix.m_dir))
        return Cannot("cannot make a temporary folder");
    setenv("ZEVUPDATE_PREFIX", prefix.m_dir.c_str(), 1);
    prefix.m_driveC = prefix.m_dir + "/drive_c";
    prefix.m_updaterLinux = prefix.m_driveC + "/" + kUpdaterFolder;
    prefix.m_installLinux = prefix.m_driveC;
    prefix.m_installWindows = "C:";
    for (const std::string& part : installParts) {
        prefix.m_installLinux += "/" + part;
        prefix.m_installWindows += "\\" + part;
    }

    int status = RunInChild(prefix.m_dir, options.m_keep, [&] { return TryInPrefix(options, prefix); });
    if (status < 0)
        status = Cannot("cannot start the run (fork failed)");
    if (!options.m_keep) {
        std::error_code ec;
        fs::remove_all(prefix.m_dir, ec);
    }
    return status;
}
