// The overview shown when the dialog opens: every target marked installed or
// not, with its description pieces, and the count of installed targets.
#include <cstdio>

#include "ui/UpdaterDlg.h"

// The marks come from m_installed as DetectInstall left it, so the script must be loaded first.
// With no targets the text is empty and the count is 0.
CDbcsString CUpdaterDlg::BuildOverviewText(int* installedCount)
{
    CDbcsString text;
    int installed = 0;
    const int count = m_targets.GetCount();
    for (int i = 0; i < count; i++) {
        TargetEntry& target = m_targets.ElementAt(i);
        if (target.m_installed) {
            installed++;
            text += "○ ";
        } else {
            text += "× ";
        }
        text += target.m_name;
        text += "\r\n";

        // One line per comma-separated piece of the description.
        CDbcsString rest = target.m_description;
        // Each pass cuts off the text before the next comma and keeps what follows: "a,b" gives
        // two tabbed lines. A trailing comma adds no line, since "a," leaves an empty rest, but
        // ",a" starts with a line holding only the tab.
        while (rest.GetLength() > 0) {
            text += "\t";
            int p = rest.Find(",", 0);
            if (p < 0) {
                text += rest;
                rest = "";
            } else {
                text += rest.Left(p);
                rest = rest.Mid(p + 1);
            }
            text += "\r\n";
        }

        // A blank line separates targets and none follows the last: three targets get two.
        if (i < count - 1)
            text += "\r\n";
    }
    *installedCount = installed;
    return text;
}

void CUpdaterDlg::ShowOverview()
{
    int installed = 0;
    CDbcsString overview = BuildOverviewText(&installed);
    SetDlgItemText(IDC_LOG, overview.GetBuffer());

    char status[1024];
    if (installed > 0) {
        snprintf(status, sizeof status, "アップデート対象ソフトが %d 本インストールされています。", installed);
        CWnd* runButton = GetDlgItem(IDOK);
        if (runButton != NULL)
            runButton->SetFocus();
    } else {
        snprintf(status, sizeof status, "%s", "アップデート対象ソフトがインストールされていません。");
        CWnd* exitButton = GetDlgItem(IDCANCEL);
        if (exitButton != NULL)
            exitButton->SetFocus();
        // Focus has already moved to the exit button, so the keyboard is not left on a control
        // about to be disabled. With nothing installed, the run cannot be started from this
        // button.
        CWnd* runButton = GetDlgItem(IDOK);
        ::EnableWindow(runButton != NULL ? runButton->m_hWnd : NULL, FALSE);
    }
    SetDlgItemText(IDC_STATUS, status);
}
