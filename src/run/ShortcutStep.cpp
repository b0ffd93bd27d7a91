// The SHORTCUT step: a shell link in the user's Start-menu Programs folder,
// pointing into the target's install directory.
#include "ui/UpdaterDlg.h"

namespace {

const int kLinkPathUnits = 260;

}  // namespace

bool CUpdaterDlg::MakeShortcut(TargetEntry& target, UpdateOperation& operation)
{
    ::CoInitialize(NULL);

    char folderBuffer[MAX_PATH] = {0};
    IMalloc* pMalloc = NULL;
    if (::SHGetMalloc(&pMalloc) == 0) {
        LPITEMIDLIST pidl = NULL;
        if (::SHGetSpecialFolderLocation(m_hWnd, CSIDL_PROGRAMS, &pidl) == 0) {
            ::SHGetPathFromIDListA(pidl, folderBuffer);
            pMalloc->Free(pidl);
        }
        pMalloc->Release();
    }
    folderBuffer[MAX_PATH - 1] = '\0';

    // Drop a trailing backslash unless it is the only one (a drive's root).
    CDbcsString folder(folderBuffer);
    int first = folder.Find("\\", 0);
    int last = folder.ReverseFind("\\");
    if (first >= 0 && first < last && last == folder.GetCharCount() - 1)
        folder = folder.Left(folder.GetCharCount() - 1);

    m_log += "ショートカット ";
    m_log += operation.m_args[2];
    m_log += " を作成\r\n";

    // Without the Programs folder there is nowhere the link belongs: the
    // step fails rather than write it somewhere else.
    if (folder.GetLength() == 0)
        return false;

    CDbcsString linkPath = folder + "\\" + operation.m_args[2] + ".LNK";
    CDbcsString targetPath = target.m_installDir + operation.m_args[0];
    return CreateShellLink(targetPath.GetBuffer(), operation.m_args[1].GetBuffer(), linkPath.GetBuffer(), "");
}

bool CUpdaterDlg::CreateShellLink(const char* targetPath, const char* arguments, const char* linkPath,
                                  const char* description)
{
    IShellLinkA* pLink = NULL;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<LPVOID*>(&pLink));
    if (FAILED(hr))
        return false;

    IPersistFile* pFile = NULL;
    hr = pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<LPVOID*>(&pFile));
    if (FAILED(hr)) {
        pLink->Release();
        return false;
    }

    bool saved = false;
    if (SUCCEEDED(pLink->SetPath(targetPath)) && SUCCEEDED(pLink->SetDescription(description)) &&
        SUCCEEDED(pLink->SetArguments(arguments))) {
        // A link path that does not fit the buffer is not saved at all,
        // rather than saved under a cut name.
        WCHAR widePath[kLinkPathUnits] = {0};
        if (::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, kLinkPathUnits) != 0)
            saved = SUCCEEDED(pFile->Save(widePath, TRUE));
    }

    pFile->Release();
    pLink->Release();
    return saved;
}
