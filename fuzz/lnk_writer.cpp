// The .LNK writer, through the updater's own CreateShellLink: IShellLinkA,
// IPersistFile::Save and the file in the Start-menu folder. The input holds
// the target's name below an install directory, the arguments and the
// description, separated by NUL bytes. The file written is read back by an
// independent parser of the format: the target path and the strings must
// come back as given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/kernel32/Paths.h"
#include "support/FuzzPrefix.h"
#include "support/LnkParser.h"
#include "ui/UpdaterDlg.h"

namespace {

const char kInstallDir[] = "C:\\Apps\\T\\";

struct Fixture {
    Fixture()
    {
        zevfuzz::Prefix();
        if (AfxGetApp() == NULL)
            new CWinApp;
        CoInitialize(NULL);
        dlg = new CUpdaterDlg;
        linkWindows = zev::posix::ProgramsDirWindows() + "\\fuzz.LNK";
        std::string folder;
        zev::posix::ToLinuxPath(zev::posix::ProgramsDirWindows().c_str(), &folder);
        std::filesystem::create_directories(folder);
        linkLinux = folder + "/fuzz.LNK";
    }
    CUpdaterDlg* dlg;
    std::string linkWindows;
    std::string linkLinux;
};

// A name any file system takes: printable ASCII without the characters
// Windows forbids in names.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (unsigned char c : name) {
        if (c < 0x21 || c > 0x7E || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
            return false;
    }
    return true;
}

void CheckString(const std::string& given, const std::u16string& read, const char* what)
{
    std::u16string expected;
    if (zevfuzz::IconvCp932ToUtf16(given, &expected))
        zevfuzz::Check(read == expected, what, given);
    else
        zevfuzz::Check(given.empty() == read.empty(), what, given);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;

    std::vector<std::string> parts(3);
    size_t part = 0;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            if (++part == parts.size())
                break;
            continue;
        }
        parts[part].push_back(static_cast<char>(data[i]));
    }
    const std::string target = kInstallDir + parts[0];
    const std::string& arguments = parts[1];
    const std::string& description = parts[2];

    std::error_code ignored;
    std::filesystem::remove(fixture.linkLinux, ignored);
    bool saved = fixture.dlg->CreateShellLink(target.c_str(), arguments.c_str(), fixture.linkWindows.c_str(),
                                              description.c_str());
    if (IsPlainName(parts[0]) && arguments.size() <= 4096 && description.size() <= 4096)
        zevfuzz::Check(saved, "a plain link was not saved", target);
    if (!saved)
        return 0;

    std::string bytes = zevfuzz::ReadFile(fixture.linkLinux);
    zevfuzz::ParsedLnk link;
    std::string error;
    zevfuzz::Check(zevfuzz::ParseLnk(bytes, &link, &error), "the link does not parse", error);
    zevfuzz::Check(link.hasLocalBasePath && link.localBasePath == target, "LocalBasePath", link.localBasePath);
    zevfuzz::Check(link.hasLocalBasePathUnicode, "no LocalBasePathUnicode");
    CheckString(target, link.localBasePathUnicode, "LocalBasePathUnicode");
    CheckString(arguments, link.arguments, "COMMAND_LINE_ARGUMENTS");
    CheckString(description, link.name, "NAME_STRING");
    return 0;
}
