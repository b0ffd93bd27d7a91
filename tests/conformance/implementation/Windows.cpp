// The Windows build of the suite runs on Windows or on Wine; Wine's ntdll
// exports wine_get_version, Windows' does not.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogFromTemplate.h"
#include "KnownDifferences.h"

namespace conformance {

Implementation CurrentImplementation()
{
    static const Implementation current = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") ? Implementation::Wine : Implementation::Windows;
    }();
    return current;
}

namespace {

// A DLGTEMPLATE in memory: WORDs, with DWORD alignment before each item.
class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void AlignDword()
    {
        if (words_.size() % 2)
            Word(0);
    }
    // A code page 932 text as the NUL-terminated UTF-16 the template holds.
    void Text(const char* cp932)
    {
        const char* text = cp932 ? cp932 : "";
        int n = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
        std::vector<wchar_t> wide(n > 0 ? n : 1, L'\0');
        if (n > 0)
            MultiByteToWideChar(932, 0, text, -1, wide.data(), n);
        for (wchar_t c : wide)
            Word(static_cast<WORD>(c));
    }
    const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

WORD ClassAtom(const char* className)
{
    if (std::strcmp(className, "button") == 0)
        return 0x0080;
    if (std::strcmp(className, "edit") == 0)
        return 0x0081;
    if (std::strcmp(className, "static") == 0)
        return 0x0082;
    return 0;
}

}  // namespace

HWND CreateDialogFromTemplate(const DialogTemplate& tpl, DLGPROC proc, LPARAM param)
{
    TemplateWriter out;
    // The plain DLGTEMPLATE, in the system font (no DS_SETFONT).
    out.Dword(tpl.style & ~static_cast<DWORD>(DS_SETFONT));
    out.Dword(tpl.exStyle);
    out.Word(static_cast<WORD>(tpl.controlCount));
    out.Word(static_cast<WORD>(tpl.x));
    out.Word(static_cast<WORD>(tpl.y));
    out.Word(static_cast<WORD>(tpl.cx));
    out.Word(static_cast<WORD>(tpl.cy));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(tpl.caption);
    for (int i = 0; i < tpl.controlCount; ++i) {
        const ControlTemplate& c = tpl.controls[i];
        out.AlignDword();
        out.Dword(c.style);
        out.Dword(c.exStyle);
        out.Word(static_cast<WORD>(c.x));
        out.Word(static_cast<WORD>(c.y));
        out.Word(static_cast<WORD>(c.cx));
        out.Word(static_cast<WORD>(c.cy));
        out.Word(static_cast<WORD>(c.id));
        out.Word(0xFFFF);
        out.Word(ClassAtom(c.className));
        out.Text(c.caption);
        out.Word(0);  // no creation data
    }
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), out.Data(), nullptr, proc, param);
}

}  // namespace conformance
