// The update run: the run button walks the installed targets and their
// operations in order, logging as it goes, and stops at the first failure.
#include "ui/UpdaterDlg.h"

namespace {

const char kFailureMarker[] = "→ 失敗";

// How often the log box is drawn during a run: often enough to watch, while
// a run of thousands of files does not draw it thousands of times.
const DWORD kLogDrawIntervalMs = 100;

void EnableControl(CWnd* dialog, int id, BOOL enable)
{
    CWnd* control = dialog->GetDlgItem(id);
    ::EnableWindow(control != NULL ? control->m_hWnd : NULL, enable);
}

}  // namespace

void CUpdaterDlg::OnOK()
{
    SetDlgItemText(IDC_STATUS, "アップデート中です。");
    EnableControl(this, IDOK, FALSE);
    EnableControl(this, IDCANCEL, FALSE);
    EnableControl(this, IDC_README, FALSE);

    StopLogDrawing();
    m_log = "";
    m_logShown = -1;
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

    DrawLog(true);
    EnableControl(this, IDCANCEL, TRUE);
    UpdateReadmeButton();
    PumpPendingMessages();
}

// Drawing the log box after every line costs more than the line's copy: the
// box's scroll bars are redrawn several times per line, and under Wine each
// part of a themed scroll bar asks the server about the theme. So during a
// run the text still goes into the box at every refresh, but the box is
// drawn at most every kLogDrawIntervalMs and once at the end.
//
// The default processing of WM_SETREDRAW is called directly: the edit
// control of Wine's common controls ignores the message.
void CUpdaterDlg::StopLogDrawing()
{
    CWnd* logBox = GetDlgItem(IDC_LOG);
    if (logBox == NULL)
        return;
    ::DefWindowProcA(logBox->m_hWnd, WM_SETREDRAW, FALSE, 0);
    m_logDrawingOff = true;
    // The first refresh draws at once: the box turns from the overview to
    // the log as the run starts.
    m_logDrawnAt = ::GetTickCount() - kLogDrawIntervalMs;
}

// Draws the log box now, frame and scroll bars included; drawing stays on
// with keepDrawing, otherwise it is off again until the next time.
void CUpdaterDlg::DrawLog(bool keepDrawing)
{
    CWnd* logBox = GetDlgItem(IDC_LOG);
    if (!m_logDrawingOff || logBox == NULL)
        return;
    HWND hLog = logBox->m_hWnd;
    ::DefWindowProcA(hLog, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(hLog, NULL, NULL, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    if (keepDrawing)
        m_logDrawingOff = false;
    else
        ::DefWindowProcA(hLog, WM_SETREDRAW, FALSE, 0);
    m_logDrawnAt = ::GetTickCount();
}

// IDC_LOG holds the whole log after every refresh. Setting the whole text
// each time makes the edit control take in and lay out all of it again, per
// file: a long run slows down with the square of its length. While the log
// only grows, the control is given just the new tail, at its end (which also
// scrolls the newest line into view); otherwise it gets the whole text.
void CUpdaterDlg::RefreshLog()
{
    CWnd* logBox = GetDlgItem(IDC_LOG);
    HWND hLog = logBox != NULL ? logBox->m_hWnd : NULL;
    int length = m_log.GetLength();
    if (hLog != NULL && m_logShown >= 0 && m_logShown <= length) {
        if (m_logShown < length) {
            // Positions past the end select the end; the byte length is never
            // less than the control's count of characters.
            ::SendMessageA(hLog, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
            ::SendMessageA(hLog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(m_log.GetBuffer() + m_logShown));
        }
    } else {
        SetDlgItemText(IDC_LOG, m_log.GetBuffer());
        // Text put in by EM_REPLACESEL is cut at the control's limit (about
        // 32K by default), which a long log passes: lift it.
        if (hLog != NULL)
            ::SendMessageA(hLog, EM_SETLIMITTEXT, 0, 0);
    }
    m_logShown = hLog != NULL ? length : -1;
    if (m_logDrawingOff && ::GetTickCount() - m_logDrawnAt >= kLogDrawIntervalMs)
        DrawLog(false);
    PumpPendingMessages();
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
