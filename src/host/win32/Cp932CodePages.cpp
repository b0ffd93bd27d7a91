// The code page calls with the ANSI code page taken as 932, whatever the
// system's: the program's text is code page 932 bytes everywhere.
#include "Cp932Api.h"

namespace {

UINT ProgramCodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_THREAD_ACP ? 932 : codePage;
}

}  // namespace

UINT WINAPI Cp932GetACP()
{
    return 932;
}

int WINAPI Cp932MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int bytes, LPWSTR wide, int units)
{
    return MultiByteToWideChar(ProgramCodePage(codePage), flags, text, bytes, wide, units);
}

int WINAPI Cp932WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int units, LPSTR text, int bytes,
                                    LPCCH defaultChar, LPBOOL usedDefaultChar)
{
    return WideCharToMultiByte(ProgramCodePage(codePage), flags, wide, units, text, bytes, defaultChar,
                               usedDefaultChar);
}
