// The window calls that carry text, over the wide calls. The program's
// dialogs are Unicode windows, so their controls keep every character
// whatever the system's code page.
#include "Cp932Api.h"
#include "Cp932Text.h"

#include <cstring>
#include <vector>

using zev::win32::WideArg;
using zev::win32::WideToCp932;

namespace {

// Tells the first byte of a two-byte character. The bytes 0xA1 to 0xDF between the two ranges are
// half-width katakana, one byte each.
bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A window's whole text in code page 932.
std::string WindowText(HWND window)
{
    int units = GetWindowTextLengthW(window);
    if (units <= 0)
        return std::string();
    std::vector<wchar_t> wide(static_cast<size_t>(units) + 1, L'\0');
    // The length asked for above may be larger than the text, so the count returned here decides
    // how much is converted.
    units = GetWindowTextW(window, wide.data(), units + 1);
    std::string text;
    // The result is not checked: characters without an exact form are shown as '?'.
    WideToCp932(wide.data(), static_cast<size_t>(units > 0 ? units : 0), &text);
    return text;
}

// Copies as much of `text` as fits `size` bytes with the NUL, never half a
// character; returns the bytes copied.
int CopyText(const std::string& text, LPSTR buffer, int size)
{
    if (buffer == NULL || size <= 0)
        return 0;
    size_t fits = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        // One byte is kept for the NUL. With `size` 4 and "A" followed by two kanji (5 bytes), "A"
        // and the first kanji fill 3 bytes; the second would reach 5, so 3 is returned.
        if (i + n > static_cast<size_t>(size) - 1)
            break;
        i += n;
        fits = i;
    }
    std::memcpy(buffer, text.data(), fits);
    buffer[fits] = '\0';
    return static_cast<int>(fits);
}

}  // namespace

HWND WINAPI Cp932CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                                    LPARAM initParam)
{
    // A resource number travels inside the pointer itself, so it must be sorted out before WideArg
    // would read it as a string.
    if (IS_INTRESOURCE(templateName))
        return CreateDialogParamW(instance, MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(templateName))), owner,
                                  dialogProc, initParam);
    WideArg name(templateName);
    return name.ok() ? CreateDialogParamW(instance, name.get(), owner, dialogProc, initParam) : NULL;
}

BOOL WINAPI Cp932SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    WideArg wide(text);
    return wide.ok() && SetDlgItemTextW(dialog, id, wide.get());
}

BOOL WINAPI Cp932SetWindowTextA(HWND window, LPCSTR text)
{
    WideArg wide(text);
    return wide.ok() && SetWindowTextW(window, wide.get());
}

int WINAPI Cp932GetWindowTextA(HWND window, LPSTR text, int size)
{
    // The count returned is in bytes without the NUL, as an ANSI caller expects.
    return CopyText(WindowText(window), text, size);
}

UINT WINAPI Cp932GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size)
{
    return static_cast<UINT>(CopyText(WindowText(GetDlgItem(dialog, id)), text, size));
}

int WINAPI Cp932GetWindowTextLengthA(HWND window)
{
    // The text has to be converted to be measured: three kanji are 3 units but 6 bytes. This
    // matches what Cp932GetWindowTextA copies, given a large enough buffer.
    return static_cast<int>(WindowText(window).size());
}

LRESULT WINAPI Cp932SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL: {
        // `wide` must outlive the send; SendMessageW returns only after the window has handled the
        // message, so a local is enough.
        WideArg wide(reinterpret_cast<LPCSTR>(lParam));
        if (!wide.ok())
            return message == WM_SETTEXT ? FALSE : 0;
        return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(wide.get()));
    }
    case WM_GETTEXT:
        // For this message wParam is the buffer's size with the NUL and lParam the buffer, so the
        // text is cut between characters as in Cp932GetWindowTextA.
        return CopyText(WindowText(window), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(WindowText(window).size());
    default:
        return SendMessageA(window, message, wParam, lParam);
    }
}
