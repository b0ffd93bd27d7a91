// The Windows build of the suite runs on Windows or on Wine; Wine's ntdll
// exports wine_get_version, Windows' does not.
#include <windows.h>

#include "KnownDifferences.h"

namespace conformance {

Implementation CurrentImplementation() {
    static const Implementation current = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") ? Implementation::Wine : Implementation::Windows;
    }();
    return current;
}

}  // namespace conformance
