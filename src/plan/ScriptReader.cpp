// Reads the UPDATE script beside the program into the plan, and asks the
// registry at once whether each target program is installed and where.
#include <vector>

#include "plan/ScriptCommand.h"
#include "plan/ScriptLineReader.h"
#include "ui/UpdaterDlg.h"

namespace {

const int kPathBufferSize = 1024;
const char kScriptName[] = "UPDATE";
const char kInstallValue[] = "ExecuteProgram";

// A line as the plan takes it: its text, or the mark of an ignored REG line.
struct KeptLine {
    CDbcsString m_text;
    bool m_endsTarget;
};

}  // namespace

void CUpdaterDlg::LoadScript()
{
    // The module path may fill the buffer; the last byte stays a terminator.
    char modulePath[kPathBufferSize] = {0};
    ::GetModuleFileNameA(NULL, modulePath, kPathBufferSize - 1);
    modulePath[kPathBufferSize - 1] = '\0';

    CDbcsString exePath(modulePath);
    int p = exePath.ReverseFind("\\");
    if (p >= 0)
        m_updaterDir = exePath.Left(p + 1);
    else
        m_updaterDir = "";

    CDbcsString scriptPath = m_updaterDir + kScriptName;
    FILE* file = HostFopen(scriptPath.GetBuffer(), "rt");
    if (file == NULL) {
        CDialog errorDlg(IDD_ERROR);
        errorDlg.DoModal();
        ::ExitProcess(0);
    }
    ReadScript(file);
    fclose(file);
}

void CUpdaterDlg::ReadScript(FILE* file)
{
    // First pass: count the lines, so the array is allocated once.
    ScriptLine line;
    int expected = 0;
    while (ReadScriptLine(file, &line))
        expected++;
    fseek(file, 0, SEEK_SET);

    // The file may have changed between the passes: the second pass is what
    // gets used, so the array grows if it delivers more lines than counted.
    // A line the reader ignores (a NUL, or too long for its buffer) is not
    // passed on, except that an ignored REG line still ends the target above.
    std::vector<KeptLine> lines;
    lines.reserve(expected);
    while (ReadScriptLine(file, &line)) {
        if (!line.IsIgnored() || line.IsIgnoredReg())
            lines.push_back({line.m_text, line.IsIgnoredReg()});
    }

    for (const KeptLine& kept : lines) {
        if (kept.m_endsTarget)
            EndLastTarget(m_targets);
        else
            AddScriptLine(kept.m_text);
    }
}

void CUpdaterDlg::AddScriptLine(const CDbcsString& line)
{
    TargetEntry* target = AddLineToPlan(m_targets, line);
    if (target != NULL)
        DetectInstall(*target);
}

void CUpdaterDlg::DetectInstall(TargetEntry& target)
{
    target.m_installed = false;

    HKEY hKey = NULL;
    char emptyClass[] = "";
    LONG result = ::RegCreateKeyExA(HKEY_CURRENT_USER, target.m_regKey.GetBuffer(), 0, emptyClass,
                                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &hKey, NULL);
    if (result == ERROR_SUCCESS) {
        // One byte more than the registry may fill, so that a value stored
        // without its terminator still ends in one.
        BYTE data[kPathBufferSize + 1] = {0};
        DWORD type = 0;
        DWORD size = kPathBufferSize;
        LONG query = ::RegQueryValueExA(hKey, kInstallValue, NULL, &type, data, &size);
        if (query == ERROR_SUCCESS && type == REG_SZ && size <= kPathBufferSize) {
            data[kPathBufferSize] = 0;
            target.m_installPath = reinterpret_cast<const char*>(data);
            target.m_installed = true;
        }
        ::RegCloseKey(hKey);
    }

    // The path must hold two backslashes at least: a directory and a file.
    int first = target.m_installPath.Find("\\", 0);
    int last = target.m_installPath.ReverseFind("\\");
    if (first < 0 || first >= last)
        target.m_installed = false;

    if (target.m_installed)
        target.m_installDir = target.m_installPath.Left(last + 1);
}
