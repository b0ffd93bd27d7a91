// The update run: the run button walks the installed targets and their
// operations in order, logging as it goes, and stops at the first failure.
#include "ui/UpdaterDlg.h"

#include <algorithm>

namespace {

const char kFailureMarker[] = "→ 失敗";

// How often the log box is drawn during a run: often enough to watch, while
// a run of thousands of files does not draw it thousands of times. A box
// that is slow to draw is drawn less often, so that drawing takes at most
// about a twentieth of the run: a themed box under Wine takes tens of
// milliseconds per draw.
const DWORD kLogDrawIntervalMs = 100;
const DWORD kLogDrawCostFactor = 20;

// A caret position that the log box never reports.
const DWORD kNoPosition = static_cast<DWORD>(-1);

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

    CWnd* logBox = GetDlgItem(IDC_LOG);
    m_logBox = logBox != NULL ? logBox->m_hWnd : NULL;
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
// drawn at most every kLogDrawIntervalMs, less often when a draw is slow,
// and once at the end.
//
// The default processing of WM_SETREDRAW is called directly: the edit
// control of Wine's common controls ignores the message.
void CUpdaterDlg::StopLogDrawing()
{
    if (m_logBox == NULL)
        return;
    ::DefWindowProcA(m_logBox, WM_SETREDRAW, FALSE, 0);
    m_logDrawingOff = true;
    // The first refresh draws at once: the box turns from the overview to
    // the log as the run starts.
    m_logDrawGap = kLogDrawIntervalMs;
    m_logDrawnAt = ::GetTickCount() - m_logDrawGap;
}

// Draws the log box now, frame and scroll bars included; drawing stays on
// with keepDrawing, otherwise it is off again until the next time, which
// depends on how long this time took.
void CUpdaterDlg::DrawLog(bool keepDrawing)
{
    if (!m_logDrawingOff || m_logBox == NULL)
        return;
    DWORD started = ::GetTickCount();
    ::DefWindowProcA(m_logBox, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(m_logBox, NULL, NULL, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    if (keepDrawing)
        m_logDrawingOff = false;
    else
        ::DefWindowProcA(m_logBox, WM_SETREDRAW, FALSE, 0);
    m_logDrawnAt = ::GetTickCount();
    DWORD cost = std::min<DWORD>(m_logDrawnAt - started, 60 * 1000);
    m_logDrawGap = std::max(kLogDrawIntervalMs, cost * kLogDrawCostFactor);
}

// IDC_LOG holds the whole log after every refresh. Setting the whole text
// each time makes the edit control take in and lay out all of it again, per
// file: a long run slows down with the square of its length. While the log
// only grows, the control is given just the new tail, at its end (which also
// scrolls the newest line into view); otherwise it gets the whole text.
void CUpdaterDlg::RefreshLog()
{
    HWND hLog = m_logBox;
    int length = m_log.GetLength();
    if (hLog != NULL && m_logShown >= 0 && m_logShown <= length) {
        if (m_logShown < length) {
            // The caret stays at the end from one refresh to the next unless
            // the user moved it in between; moving it is not free (the box
            // finds the lines of the old and new selection).
            DWORD selStart = 0, selEnd = 0;
            ::SendMessageA(hLog, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
            if (selStart != m_logEnd || selEnd != m_logEnd) {
                // Positions past the end select the end; the byte length is
                // never less than the control's count of characters.
                ::SendMessageA(hLog, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
            }
            ::SendMessageA(hLog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(m_log.GetBuffer() + m_logShown));
            ::SendMessageA(hLog, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&m_logEnd));
        }
    } else {
        SetDlgItemText(IDC_LOG, m_log.GetBuffer());
        m_logEnd = kNoPosition;
        // Text put in by EM_REPLACESEL is cut at the control's limit (about
        // 32K by default), which a long log passes: lift it.
        if (hLog != NULL)
            ::SendMessageA(hLog, EM_SETLIMITTEXT, 0, 0);
    }
    m_logShown = hLog != NULL ? length : -1;
    if (m_logDrawingOff && ::GetTickCount() - m_logDrawnAt >= m_logDrawGap)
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
