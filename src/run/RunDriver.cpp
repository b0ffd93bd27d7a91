// The update run: the run button walks the installed targets and their
// operations in order, logging as it goes, and stops at the first failure.
#include "ui/UpdaterDlg.h"

#include <string>

namespace {

const char kFailureMarker[] = "→ 失敗";

// A caret position that the log box never reports.
const DWORD kNoPosition = static_cast<DWORD>(-1);

void EnableControl(CWnd* dialog, int id, BOOL enable)
{
    CWnd* control = dialog->GetDlgItem(id);
    ::EnableWindow(control != NULL ? control->m_hWnd : NULL, enable);
}

}  // namespace

// The log box is given the new text at every refresh and drawn at once,
// unless taking text in is slow: under Wine's visual theme the box redraws
// its scroll bars as each piece of text goes in, far longer than the copy of
// a small file takes. A box that took at least 8 ms the last two times is
// given the text only once 20 times that long has passed since the last
// time, but at least every 400 ms: taking text in then costs about a
// twentieth of the run, and at a refresh the box is never further behind the
// log than that. Only a box that takes more than 100 ms each time (a machine
// under heavy load) waits longer, 4 times that, so that it never takes more
// than a fifth of the run. The box is never hidden meanwhile: it takes the
// mouse and is drawn when uncovered.
const zev::RefreshPacing CUpdaterDlg::kLogBoxPacing = {
    8 * 1000,    // slowShowUs
    20,          // showCostFactor
    4,           // minShowFactor
    100 * 1000,  // minGapUs
    400 * 1000,  // maxGapUs
};

void CUpdaterDlg::OnOK()
{
    SetDlgItemText(IDC_STATUS, "アップデート中です。");
    EnableControl(this, IDOK, FALSE);
    EnableControl(this, IDCANCEL, FALSE);
    EnableControl(this, IDC_README, FALSE);

    CWnd* logBox = GetDlgItem(IDC_LOG);
    m_logBox = logBox != NULL ? logBox->m_hWnd : NULL;
    m_log = "";
    m_logShown = -1;
    m_logRefreshed = 0;
    m_logRefresh.Reset();
    m_log += "アップデートの開始\r\n";
    RefreshLog();

    bool failed = false;
    for (int i = 0; i < m_targets.GetCount() && !failed; i++) {
        TargetEntry& target = m_targets.ElementAt(i);
        if (!target.m_installed)
            continue;

        m_log += "\r\n<< ";
        m_log += target.m_name;
        m_log += " >>\r\n";
        RefreshLog();

        for (int j = 0; j < target.m_operations.GetCount() && !failed; j++) {
            UpdateOperation& operation = target.m_operations.ElementAt(j);
            // Compared unsigned: negative kinds select no step either.
            switch (static_cast<unsigned>(operation.m_kind)) {
            case OP_RM:
                failed = !RemoveFiles(target, operation);
                break;
            case OP_MKDIR:
                failed = !MakeDirectory(target, operation);
                break;
            case OP_CP:
                failed = !CopyFiles(target, operation);
                break;
            case OP_SHORTCUT:
                failed = !MakeShortcut(target, operation);
                break;
            default:
                break;
            }
        }
    }

    if (failed) {
        m_log += kFailureMarker;
        RefreshLog();
        SetDlgItemText(IDC_STATUS, "アップデートに失敗しました。");
        EnableControl(this, IDOK, TRUE);
    } else {
        SetDlgItemText(IDC_STATUS, "アップデートを終了しました。");
    }

    // Whatever a slow box was still waiting for: it ends with the text of
    // the last refresh, not with text logged after it.
    ShowLog(m_logRefreshed);
    EnableControl(this, IDCANCEL, TRUE);
    UpdateReadmeButton();
    PumpPendingMessages();
}

// IDC_LOG holds the whole log after every refresh, or a little later when
// the box is slow (see ShowLog), then processes the waiting messages.
void CUpdaterDlg::RefreshLog(bool drawNow)
{
    m_logRefreshed = m_log.GetLength();
    if (drawNow || m_logShown < 0 || m_logRefresh.Due())
        ShowLog(m_logRefreshed);
    PumpPendingMessages();
}

// Puts the first `length` bytes of the log into IDC_LOG and draws the box.
// Setting the whole text each time makes the edit control take in and lay
// out all of it again, per file: a long run slows down with the square of
// its length. While the log only grows, the control is given just the new
// tail, at its end (which also scrolls the newest line into view);
// otherwise it gets the whole text.
void CUpdaterDlg::ShowLog(int length)
{
    HWND hLog = m_logBox;
    if (hLog != NULL && m_logShown == length) {
        ::UpdateWindow(hLog);
        return;
    }
    uint64_t started = m_logRefresh.ShowStarts();
    int from = hLog != NULL && m_logShown >= 0 && m_logShown < length ? m_logShown : 0;
    // The text to put in must end in a NUL: a copy when it stops short of
    // the log's end.
    const char* text = m_log.GetBuffer() + from;
    std::string part;
    if (length < m_log.GetLength()) {
        part.assign(text, static_cast<size_t>(length - from));
        text = part.c_str();
    }
    if (from > 0) {
        // The caret stays at the end from one time to the next unless the
        // user moved it in between; moving it is not free (the box finds
        // the lines of the old and new selection).
        DWORD selStart = 0, selEnd = 0;
        ::SendMessageA(hLog, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        if (selStart != m_logEnd || selEnd != m_logEnd) {
            // Positions past the end select the end; the byte length is
            // never less than the control's count of characters.
            ::SendMessageA(hLog, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
        }
        ::SendMessageA(hLog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
        ::SendMessageA(hLog, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&m_logEnd));
    } else {
        SetDlgItemText(IDC_LOG, text);
        m_logEnd = kNoPosition;
        // Text put in by EM_REPLACESEL is cut at the control's limit (about
        // 32K by default), which a long log passes: lift it.
        if (hLog != NULL)
            ::SendMessageA(hLog, EM_SETLIMITTEXT, 0, 0);
    }
    m_logShown = hLog != NULL ? length : -1;
    if (hLog == NULL)
        return;
    ::UpdateWindow(hLog);
    m_logRefresh.Shown(started);
}

void CUpdaterDlg::PumpPendingMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        if (!AfxGetThread()->PumpMessage()) {
            // The run must not be cut short; the dialog's own loop sees the
            // quit request once the run is over.
            ::PostQuitMessage(0);
            return;
        }
    }
}

bool CUpdaterDlg::LastRunFailed() const
{
    int markerLength = CDbcsString(kFailureMarker).GetLength();
    int logLength = m_log.GetLength();
    return logLength >= markerLength && CDbcsString(m_log.GetBuffer() + logLength - markerLength) == kFailureMarker;
}
