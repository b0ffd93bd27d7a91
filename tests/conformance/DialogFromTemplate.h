// A dialog made from template data the test defines: the Linux host takes
// the template registered with it; Windows takes the same data as an
// in-memory DLGTEMPLATE (implementation/*.cpp).
#pragma once

#include "host/DialogTemplate.h"

namespace conformance {

// A modeless dialog with no owner, or NULL. `tpl` must outlive the dialog.
HWND CreateDialogFromTemplate(const DialogTemplate& tpl, DLGPROC proc, LPARAM param);

}  // namespace conformance
