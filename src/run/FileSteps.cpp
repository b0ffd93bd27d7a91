// The file steps of a run: RM deletes, MKDIR creates one directory, CP copies
// from the updater directory into the install directory. Paths are plain
// concatenations; wildcards go through the directory search.
#include "ui/UpdaterDlg.h"

namespace {

// The part of a pattern up to and including its last backslash. The search
// is by characters, so a trail byte 0x5C is never taken for a separator.
CDbcsString PatternDirectory(const CDbcsString& pattern)
{
    return pattern.Left(pattern.ReverseFind("\\") + 1);
}

bool IsDirectory(const WIN32_FIND_DATAA& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A copy of this much may take long enough for the user to wonder what the
// run is doing: a fraction of a second on a fast disk, seconds on a slow one.
const DWORD kLargeFileBytes = 4 * 1024 * 1024;

bool IsLargeFile(const WIN32_FIND_DATAA& found)
{
    return found.nFileSizeHigh != 0 || found.nFileSizeLow >= kLargeFileBytes;
}

}  // namespace

// Full paths are built whole rather than in fixed buffers: a path too long
// for Windows is refused by the call that uses it, after its log line, so the
// step fails visibly and nothing is cut short.

bool CUpdaterDlg::RemoveFiles(TargetEntry& target, UpdateOperation& operation)
{
    CDbcsString pattern = target.m_installDir + operation.m_args[0];
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(pattern.GetBuffer(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return true;

    CDbcsString directory = PatternDirectory(pattern);
    do {
        if (IsDirectory(found))
            continue;
        CDbcsString path = directory + found.cFileName;
        ::SetFileAttributesA(path.GetBuffer(), FILE_ATTRIBUTE_NORMAL);
        m_log += path;
        m_log += " を削除\r\n";
        RefreshLog();
        if (!::DeleteFileA(path.GetBuffer())) {
            ::FindClose(hFind);
            return false;
        }
    } while (::FindNextFileA(hFind, &found));

    ::FindClose(hFind);
    return true;
}

bool CUpdaterDlg::MakeDirectory(TargetEntry& target, UpdateOperation& operation)
{
    CDbcsString path = target.m_installDir + operation.m_args[0];
    m_log += "ディレクトリ ";
    m_log += path;
    RefreshLog();

    if (::CreateDirectoryA(path.GetBuffer(), NULL)) {
        m_log += " を作成\r\n";
        return true;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        m_log += " は既に存在\r\n";
        return true;
    }
    // The line stays open: the run's failure marker follows the path.
    return false;
}

bool CUpdaterDlg::CopyFiles(TargetEntry& target, UpdateOperation& operation)
{
    CDbcsString sourcePattern = m_updaterDir + operation.m_args[0];
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(sourcePattern.GetBuffer(), &found);
    if (hFind == INVALID_HANDLE_VALUE) {
        m_log += sourcePattern;
        m_log += " をコピー\r\n";
        return false;
    }

    CDbcsString sourceDirectory = PatternDirectory(sourcePattern);
    CDbcsString destinationPrefix = target.m_installDir + operation.m_args[1];
    do {
        if (IsDirectory(found))
            continue;
        CDbcsString source = sourceDirectory + found.cFileName;
        CDbcsString destination = destinationPrefix + found.cFileName;
        // A read-only file in the way must not block the copy.
        ::SetFileAttributesA(destination.GetBuffer(), FILE_ATTRIBUTE_NORMAL);
        m_log += source;
        m_log += " を ";
        m_log += destination;
        m_log += " としてコピー\r\n";
        // The line of a long copy is on screen before the copy starts.
        RefreshLog(IsLargeFile(found));
        if (!::CopyFileA(source.GetBuffer(), destination.GetBuffer(), FALSE)) {
            ::FindClose(hFind);
            return false;
        }
        // The copy takes the source's attributes; it must end up normal.
        ::SetFileAttributesA(destination.GetBuffer(), FILE_ATTRIBUTE_NORMAL);
    } while (::FindNextFileA(hFind, &found));

    ::FindClose(hFind);
    return true;
}
