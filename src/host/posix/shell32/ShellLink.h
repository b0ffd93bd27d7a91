// The shell's link object (CLSID_ShellLink) and the task allocator that the
// shell's calls hand out memory with. Used by Com.cpp and ShellFolders.cpp.
#pragma once

#include "Win32Types.h"

namespace zev::posix {

// A new link object with one reference, returned as its `riid` interface
// (IID_IShellLinkA, IID_IPersistFile or IID_IUnknown); E_NOINTERFACE for
// anything else.
HRESULT CreateShellLinkObject(REFIID riid, void** ppv);

// The process's one task allocator (what SHGetMalloc returns): memory from
// it is freed with its Free. It is never destroyed.
IMalloc* TaskAllocator();

}  // namespace zev::posix
