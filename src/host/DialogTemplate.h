// Dialog template data in one plain form that both hosts use: the Windows
// build compiles it into its resources, the Linux host builds its dialogs
// from it. Texts are code page 932 bytes; sizes are dialog units.
#pragma once

#include "winapi.h"

struct ControlTemplate {
    int id;
    const char* className;  // "button", "edit", "static"
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct DialogTemplate {
    int id;
    bool extended;  // DIALOGEX rather than the classic DIALOG
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD pointSize;
    const char* faceName;
    WORD weight;
    BYTE italic;
    BYTE charset;
    const ControlTemplate* controls;
    int controlCount;
};

// The application hands its templates to the host at start-up (tests and
// other programs hand their own). The array must outlive its use; a later
// registration of the same id wins. The Linux host builds its dialogs from
// them; on Windows the dialogs come from the resources and the toolkit only
// reads a template's placement.
void RegisterDialogTemplates(const DialogTemplate* templates, int count);

// The registered template for a resource id, or null when there is none.
const DialogTemplate* FindDialogTemplate(int id);
