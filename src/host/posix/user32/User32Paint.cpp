// Painting, as far as a dialog needs it: WM_PAINT is validated by
// BeginPaint, and DrawIcon is recorded for the faces and tests to see.
#include "Face.h"
#include "WindowModel.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

using namespace zev::posix;

namespace {

// A device context names the window it paints: handle + 1 (window handles
// are multiples of 4).
HDC DeviceContextFor(HWND hwnd)
{
    return reinterpret_cast<HDC>(reinterpret_cast<uintptr_t>(hwnd) + 1);
}

HWND WindowOfDeviceContext(HDC hdc)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hdc);
    if ((value & 3) != 1)
        return NULL;
    return reinterpret_cast<HWND>(value - 1);
}

// The icons the application has registered. Each has one handle, shared by
// every load, as a loaded icon resource has on Windows; the records never
// move or go away.
struct IconResource {
    int id;
};

std::mutex g_iconMutex;

std::deque<IconResource>& Icons()
{
    static std::deque<IconResource> icons;
    return icons;
}

HICON IconHandle(const IconResource& icon)
{
    return reinterpret_cast<HICON>(const_cast<IconResource*>(&icon));
}

}  // namespace

void HostRegisterIcon(int id)
{
    std::lock_guard<std::mutex> lock(g_iconMutex);
    for (const IconResource& icon : Icons())
        if (icon.id == id)
            return;
    Icons().push_back(IconResource{id});
}

namespace zev::posix {

int IconResourceId(HICON handle)
{
    std::lock_guard<std::mutex> lock(g_iconMutex);
    for (const IconResource& icon : Icons())
        if (IconHandle(icon) == handle)
            return icon.id;
    return 0;
}

}  // namespace zev::posix

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    Window* w = FindWindowRecord(hWnd);
    if (w == nullptr || lpPaint == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    CurrentFace()->WindowPainting(hWnd);
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = DeviceContextFor(hWnd);
    GetClientRect(hWnd, &lpPaint->rcPaint);
    w->needsPaint = false;
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT*)
{
    return FindWindowRecord(hWnd) != nullptr;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    HWND hwnd = WindowOfDeviceContext(hDC);
    if (FindWindowRecord(hwnd) == nullptr || IconResourceId(hIcon) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DrawIconRecord& record = Model().lastDrawIcon;
    record.hwnd = hwnd;
    record.hdc = hDC;
    record.x = X;
    record.y = Y;
    record.icon = hIcon;
    ++record.count;
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR lpIconName)
{
    if (IS_INTRESOURCE(lpIconName)) {
        int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpIconName));
        std::lock_guard<std::mutex> lock(g_iconMutex);
        for (const IconResource& icon : Icons())
            if (icon.id == id)
                return IconHandle(icon);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return NULL;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    if (hWnd == NULL) {
        for (HWND each : Model().order)
            if (!(FindWindowRecord(each)->style & WS_CHILD))
                InvalidateTree(each);
        return TRUE;
    }
    if (FindWindowRecordOrFail(hWnd) == nullptr)
        return FALSE;
    InvalidateTree(hWnd);
    return TRUE;
}

namespace {

// The windows RedrawWindow acts on: the window, and its descendants with
// RDW_ALLCHILDREN.
void CollectRedrawn(HWND hWnd, UINT flags, std::vector<HWND>* out)
{
    out->push_back(hWnd);
    if (!(flags & RDW_ALLCHILDREN))
        return;
    for (HWND child : FindWindowRecord(hWnd)->children)
        CollectRedrawn(child, flags, out);
}

}  // namespace

// The model paints whole windows: the rectangle and region are not used.
// No window stands for the desktop, that is every top-level window.
BOOL WINAPI RedrawWindow(HWND hWnd, const RECT*, HRGN, UINT flags)
{
    std::vector<HWND> windows;
    if (hWnd == NULL) {
        for (HWND each : Model().order)
            if (!(FindWindowRecord(each)->style & WS_CHILD))
                CollectRedrawn(each, flags, &windows);
    } else if (FindWindowRecordOrFail(hWnd) == nullptr) {
        return FALSE;
    } else {
        CollectRedrawn(hWnd, flags, &windows);
    }
    for (HWND each : windows) {
        if ((flags & RDW_INVALIDATE) && !DrawingOff(each))
            FindWindowRecord(each)->needsPaint = true;
        else if (flags & RDW_VALIDATE)
            FindWindowRecord(each)->needsPaint = false;
    }
    if (flags & RDW_UPDATENOW)
        for (HWND each : windows)
            if (FindWindowRecord(each) != nullptr)  // a paint may destroy windows
                UpdateWindow(each);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    Window* w = FindWindowRecordOrFail(hWnd);
    if (w == nullptr)
        return FALSE;
    if (w->needsPaint && IsWindowVisible(hWnd))
        SendMessageA(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}
