// COM as far as the updater needs it: per-thread initialisation and the one
// in-process class it creates, the shell's link object.
#include "Faults.h"
#include "ShellLink.h"
#include "Win32Api.h"

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// As on Windows, initialisation is counted per thread: the first call
// initialises, later ones only count.
thread_local unsigned t_comInitCount = 0;

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID /*pvReserved*/)
{
    uint32_t fault;
    if (zev::posix::TakeFault("CoInitialize", &fault))
        return static_cast<HRESULT>(fault);
    return t_comInitCount++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize()
{
    if (t_comInitCount > 0)
        --t_comInitCount;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    uint32_t fault;
    if (zev::posix::TakeFault("CoCreateInstance", &fault))
        return static_cast<HRESULT>(fault);
    if (t_comInitCount == 0)
        return CO_E_NOTINITIALIZED;
    if (rclsid != CLSID_ShellLink || (dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    return zev::posix::CreateShellLinkObject(riid, ppv);
}
