// How a dialog procedure hands back a message's result: for the messages
// below it returns the result itself; for all others it returns TRUE when
// it handled the message and leaves the result in DWLP_MSGRESULT. The
// toolkit's dialog procedure and the Linux host's DefDlgProcA follow it.
#pragma once

#include "winapi.h"

inline bool DialogProcReturnsResultDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
        return true;
    default:
        return message >= 0x0132 && message <= 0x0138;  // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC
    }
}
