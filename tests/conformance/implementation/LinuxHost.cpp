// The native build of the suite runs against the Linux host.
#include "DialogFromTemplate.h"
#include "KnownDifferences.h"

namespace conformance {

Implementation CurrentImplementation()
{
    return Implementation::LinuxHost;
}

HWND CreateDialogFromTemplate(const DialogTemplate& tpl, DLGPROC proc, LPARAM param)
{
    RegisterDialogTemplates(&tpl, 1);
    return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(tpl.id), nullptr, proc, param);
}

}  // namespace conformance
