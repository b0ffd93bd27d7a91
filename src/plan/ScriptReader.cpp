// Reads the UPDATE script beside the program into the plan, and asks the
// registry at once whether each target program is installed and where.
#include <vector>

#include "plan/SplitArguments.h"
#include "ui/UpdaterDlg.h"

namespace {

const int kLineBufferSize = 1024;
const int kPathBufferSize = 1024;
const char kScriptName[] = "UPDATE";
const char kInstallValue[] = "ExecuteProgram";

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

    char buffer[kLineBufferSize];
    int expected = 0;
    while (fgets(buffer, kLineBufferSize, file) != NULL)
        expected++;
    fseek(file, 0, SEEK_SET);

    // The file may have changed between the passes: the second pass is what
    // gets used, so the array grows if it delivers more pieces than counted.
    std::vector<CDbcsString> lines;
    lines.reserve(expected);
    while (fgets(buffer, kLineBufferSize, file) != NULL) {
        lines.emplace_back(buffer);
        CDbcsString& line = lines.back();
        int chars = line.GetCharCount();
        if (line.GetAt(chars - 1).IsCode(10))
            line = line.Left(chars - 1);
    }
    fclose(file);

    for (const CDbcsString& line : lines)
        AddScriptLine(line);
}

void CUpdaterDlg::AddScriptLine(const CDbcsString& line)
{
    int p = line.Find(" ", 0);
    CDbcsString keyword = line.Left(p);
    CDbcsString argumentText = line.Right(line.GetCharCount() - p - 1);
    keyword.MakeUpper();

    int slots = 0;
    std::unique_ptr<CDbcsString[]> args = SplitArguments(argumentText, &slots);
    // A line with fewer arguments than its keyword reads gets empty ones.
    const CDbcsString empty;
    auto arg = [&](int k) -> const CDbcsString& { return k <= slots ? args[k - 1] : empty; };

    if (keyword == "REG") {
        m_targets.AddTail(new TargetEntry);
        TargetEntry& target = m_targets.ElementAt(m_targets.GetCount() - 1);
        target.m_regKey = arg(1);
        target.m_name = arg(2);
        target.m_description = arg(3);
        DetectInstall(target);
        return;
    }

    if (m_targets.GetCount() < 1)
        return;
    TargetEntry& target = m_targets.ElementAt(m_targets.GetCount() - 1);

    int kind;
    int filled;
    if (keyword == "RM") {
        kind = OP_RM;
        filled = 1;
    } else if (keyword == "CP") {
        kind = OP_CP;
        filled = 2;
    } else if (keyword == "MKDIR") {
        kind = OP_MKDIR;
        filled = 1;
    } else if (keyword == "SHORTCUT") {
        kind = OP_SHORTCUT;
        filled = 3;
    } else {
        return;
    }

    target.m_operations.AddTail(new UpdateOperation);
    UpdateOperation& operation = target.m_operations.ElementAt(target.m_operations.GetCount() - 1);
    operation.m_kind = kind;
    for (int k = 1; k <= filled; k++)
        operation.m_args[k - 1] = arg(k);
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
