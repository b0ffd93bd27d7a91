// The dialog templates of the program, the one source for both hosts: the
// Windows build writes them into its resources, the Linux host builds its
// dialogs from them.
#include "ui/resources/DialogTemplates.h"

#include "ui/resource.h"

namespace {

// Both templates share this face name, spelled with full-width letters, so a change here alters
// both dialogs.
const char kFontFace[] = "ＭＳ Ｐゴシック";

// Rows stack without overlap in the 226 by 249 dialog: the log ends at 7+197=204, the status line
// covers 209 to 218, and the buttons start at 228. The order of entries is also the tab order.
const ControlTemplate kUpdaterControls[] = {
    {IDOK, "button", "アップデート実行", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 27, 228, 59, 14},
    {IDCANCEL, "button", "終了", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 141, 228, 59, 14},
    {IDC_LOG, "edit", "",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL | ES_READONLY | ES_WANTRETURN,
     0, 7, 7, 212, 197},
    {IDC_STATUS, "static", "", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 7, 209, 212, 9},
    {IDC_README, "button", "README", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 88, 228, 50, 14},
};

const ControlTemplate kErrorControls[] = {
    {IDOK, "button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 67, 28, 50, 14},
    {IDC_STATIC, "static", "設定ファイルが見つかりません。", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 0, 7, 7, 173,
     15},
};

// Control counts come from sizeof, so a control added to an array above is picked up without
// another edit.
const DialogTemplate kTemplates[] = {
    {IDD_UPDATER_DIALOG, true, "ZEV update",
     static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), WS_EX_APPWINDOW,
     0, 0, 226, 249, 9, kFontFace, FW_DONTCARE, 0, DEFAULT_CHARSET, kUpdaterControls,
     static_cast<int>(sizeof kUpdaterControls / sizeof kUpdaterControls[0])},
    {IDD_ERROR, false, "error", static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), 0,
     0, 0, 187, 49, 9, kFontFace, FW_DONTCARE, 0, DEFAULT_CHARSET, kErrorControls,
     static_cast<int>(sizeof kErrorControls / sizeof kErrorControls[0])},
};

}  // namespace

// count is written without a check, so it must not be null. The array returned is static and must
// not be freed.
const DialogTemplate* ProgramDialogTemplates(int* count)
{
    *count = static_cast<int>(sizeof kTemplates / sizeof kTemplates[0]);
    return kTemplates;
}

const DialogTemplate* FindProgramDialogTemplate(int id)
{
    // Iterating by reference matters: the address returned must be that of the entry in
    // kTemplates, not of a loop copy that dies here.
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}
