// The Windows entry point. Before anything else runs, DLLs are restricted to
// the system folder: updaters are started from download folders, where a
// planted DLL beside the program must never be loaded. The calls are looked
// up at run time because older systems lack them.

#include "host/toolkit/Toolkit.h"

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryAProc)(LPCSTR);

template <typename Proc>
Proc FindKernel32Proc(const char* name)
{
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (kernel32 == NULL)
        return NULL;
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

void RestrictDllSearchToSystem32()
{
    if (SetDefaultDllDirectoriesProc setDefault =
            FindKernel32Proc<SetDefaultDllDirectoriesProc>("SetDefaultDllDirectories")) {
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
        return;
    }
    // Without it, at least take the current folder out of the search.
    if (SetDllDirectoryAProc setDllDirectory = FindKernel32Proc<SetDllDirectoryAProc>("SetDllDirectoryA"))
        setDllDirectory("");
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    RestrictDllSearchToSystem32();
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
