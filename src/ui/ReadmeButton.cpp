// The README button: enabled when a readme beside the program can be read;
// a click opens the first one that the shell accepts.
#include "ui/UpdaterDlg.h"

namespace {

const char* const kReadmeNames[] = {"readme.html", "readme.htm", "readme.txt"};

}  // namespace

bool CUpdaterDlg::IsReadableFile(const char* path)
{
    HANDLE hFile = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(hFile);
    return true;
}

void CUpdaterDlg::UpdateReadmeButton()
{
    bool readable = false;
    for (const char* name : kReadmeNames) {
        if (IsReadableFile((m_updaterDir + name).GetBuffer())) {
            readable = true;
            break;
        }
    }
    CWnd* button = GetDlgItem(IDC_README);
    ::EnableWindow(button != NULL ? button->m_hWnd : NULL, readable ? TRUE : FALSE);
}

bool CUpdaterDlg::OpenWithShell(const char* path)
{
    HINSTANCE result = ::ShellExecuteA(NULL, "open", path, NULL, NULL, SW_SHOWNORMAL);
    return reinterpret_cast<UINT_PTR>(result) > 32;
}

void CUpdaterDlg::OnReadme()
{
    for (const char* name : kReadmeNames) {
        if (OpenWithShell((m_updaterDir + name).GetBuffer()))
            return;
    }
}
