// The task allocator: IMalloc over malloc and free. Each block carries its
// size in front of it so that GetSize answers exactly.
#include <stdlib.h>

#include <cstring>

#include "ShellLink.h"

namespace zev::posix {

namespace {

// Keeps the caller's memory aligned as malloc's own is.
constexpr size_t kBlockHeader = alignof(max_align_t);
// Larger requests would wrap the size with its header round to a small block.
constexpr SIZE_T kLargestBlock = static_cast<SIZE_T>(-1) - kBlockHeader;

class TaskMalloc final : public IMalloc {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The allocator lives as long as the process; counts are for show.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    void* STDMETHODCALLTYPE Alloc(SIZE_T cb) override
    {
        if (cb > kLargestBlock)
            return nullptr;
        char* block = static_cast<char*>(malloc(kBlockHeader + cb));
        if (block == nullptr)
            return nullptr;
        std::memcpy(block, &cb, sizeof cb);
        return block + kBlockHeader;
    }

    void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) override
    {
        if (pv == nullptr)
            return Alloc(cb);
        if (cb == 0) {
            Free(pv);
            return nullptr;
        }
        if (cb > kLargestBlock)
            return nullptr;
        char* block = static_cast<char*>(realloc(static_cast<char*>(pv) - kBlockHeader, kBlockHeader + cb));
        if (block == nullptr)
            return nullptr;
        std::memcpy(block, &cb, sizeof cb);
        return block + kBlockHeader;
    }

    void STDMETHODCALLTYPE Free(void* pv) override
    {
        if (pv != nullptr)
            free(static_cast<char*>(pv) - kBlockHeader);
    }

    SIZE_T STDMETHODCALLTYPE GetSize(void* pv) override
    {
        if (pv == nullptr)
            return static_cast<SIZE_T>(-1);
        SIZE_T cb;
        std::memcpy(&cb, static_cast<char*>(pv) - kBlockHeader, sizeof cb);
        return cb;
    }

    // Whether a block is ours cannot be told without tracking every block.
    int STDMETHODCALLTYPE DidAlloc(void* pv) override { return pv == nullptr ? 0 : -1; }

    void STDMETHODCALLTYPE HeapMinimize() override {}
};

}  // namespace

IMalloc* TaskAllocator()
{
    static TaskMalloc allocator;
    return &allocator;
}

}  // namespace zev::posix
