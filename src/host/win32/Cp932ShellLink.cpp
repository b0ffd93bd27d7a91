/*
 * Wraps a wide shell link in an object that speaks IShellLinkA. Texts going in are converted to
 * UTF-16 and handed to the wide link; texts coming out are fetched into a wide buffer, converted
 * back and copied to the caller only when exact and whole. Calls without text pass straight
 * through. The wrapper also carries an IPersistFile face that shares its reference count, so both
 * interfaces live and die as one object, and the last release lets go of the wide interfaces.
 */
#include "Cp932ShellLink.h"

#include "Cp932Text.h"

#include <new>
#include <vector>

namespace zev::win32 {

namespace {

// A text the wide link hands out, into an ANSI buffer of `size` bytes.
HRESULT TextOut(HRESULT got, const wchar_t* wide, LPSTR text, int size)
{
    // A failed call may have left nothing useful in `wide`, so its code goes back before the
    // buffer is read.
    if (FAILED(got))
        return got;
    std::string out;
    if (!WideToCp932(wide, &out))
        return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    if (text == NULL || size <= 0)
        return E_INVALIDARG;
    // Returns `got` and not S_OK, so another success code such as S_FALSE reaches the caller. A
    // text is never cut: six kanji are 12 bytes and need a `size` of at least 13.
    return CopyOut(out, text, static_cast<size_t>(size)) ? got : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

class Cp932ShellLink;

// The link's IPersistFile, as one of its own interfaces: calls go to the
// wide object's, the object's identity and references stay the link's.
class PersistFace : public IPersistFile {
public:
    // Both pointers are borrowed. The link contains this face and holds the reference on the wide
    // IPersistFile; a reference from here back to the link would keep its count from ever reaching
    // zero.
    PersistFace(IUnknown* outer, IPersistFile* wide) : outer_(outer), wide_(wide) {}

    // Asking the link keeps COM's identity rule: IUnknown requested through either interface gives
    // the same pointer.
    STDMETHODIMP QueryInterface(REFIID id, void** object) override { return outer_->QueryInterface(id, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

    STDMETHODIMP GetClassID(CLSID* id) override { return wide_->GetClassID(id); }
    STDMETHODIMP IsDirty() override { return wide_->IsDirty(); }
    STDMETHODIMP Load(LPCOLESTR file, DWORD mode) override { return wide_->Load(file, mode); }
    STDMETHODIMP Save(LPCOLESTR file, BOOL remember) override { return wide_->Save(file, remember); }
    STDMETHODIMP SaveCompleted(LPCOLESTR file) override { return wide_->SaveCompleted(file); }
    STDMETHODIMP GetCurFile(LPOLESTR* file) override { return wide_->GetCurFile(file); }

private:
    IUnknown* outer_;
    IPersistFile* wide_;
};

class Cp932ShellLink : public IShellLinkA {
public:
    // `persist_` only stores `this`, so it may be given the pointer before the link is fully
    // built.
    Cp932ShellLink(IShellLinkW* wide, IPersistFile* widePersist)
        : wide_(wide), widePersist_(widePersist), persist_(this, widePersist)
    {
        // These references are the link's own, given back in the destructor; the caller keeps and
        // releases its own.
        wide_->AddRef();
        widePersist_->AddRef();
    }
    virtual ~Cp932ShellLink()
    {
        widePersist_->Release();
        wide_->Release();
    }

    // IUnknown. The link and its IPersistFile are one object; what else the
    // wide object offers is its own.
    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (object == NULL)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IShellLinkA)) {
            *object = static_cast<IShellLinkA*>(this);
        } else if (IsEqualIID(id, IID_IPersistFile)) {
            *object = static_cast<IPersistFile*>(&persist_);
        } else {
            // The wide object counts the reference on what it returns, so the link's own AddRef
            // below must not run for it.
            return wide_->QueryInterface(id, object);
        }
        // One count serves both faces, so holding only the IPersistFile also keeps the link alive.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The result is kept in a local because `references_` is gone once the object deletes
        // itself.
        LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // Texts in
    STDMETHODIMP SetPath(LPCSTR file) override
    {
        // The lambda runs only when the conversion succeeded, and its pointer is valid only during
        // the call. The other text setters work the same way.
        return In(file, [this](LPCWSTR w) { return wide_->SetPath(w); });
    }
    STDMETHODIMP SetDescription(LPCSTR name) override
    {
        return In(name, [this](LPCWSTR w) { return wide_->SetDescription(w); });
    }
    STDMETHODIMP SetWorkingDirectory(LPCSTR dir) override
    {
        return In(dir, [this](LPCWSTR w) { return wide_->SetWorkingDirectory(w); });
    }
    STDMETHODIMP SetArguments(LPCSTR args) override
    {
        return In(args, [this](LPCWSTR w) { return wide_->SetArguments(w); });
    }
    STDMETHODIMP SetIconLocation(LPCSTR path, int icon) override
    {
        return In(path, [this, icon](LPCWSTR w) { return wide_->SetIconLocation(w, icon); });
    }
    STDMETHODIMP SetRelativePath(LPCSTR path, DWORD reserved) override
    {
        return In(path, [this, reserved](LPCWSTR w) { return wide_->SetRelativePath(w, reserved); });
    }

    // Texts out
    STDMETHODIMP GetPath(LPSTR file, int size, WIN32_FIND_DATAA* found, DWORD flags) override
    {
        std::vector<wchar_t> wide(MAX_PATH, L'\0');
        WIN32_FIND_DATAW wideFound;
        HRESULT hr = wide_->GetPath(wide.data(), MAX_PATH, found != NULL ? &wideFound : NULL, flags);
        // The find data are converted before the path, so `found` may be filled even when TextOut
        // then refuses the path.
        if (found != NULL && SUCCEEDED(hr))
            ToFindDataA(wideFound, found);
        return TextOut(hr, wide.data(), file, size);
    }
    STDMETHODIMP GetDescription(LPSTR name, int size) override
    {
        return Out(name, size, [this](LPWSTR w, int n) { return wide_->GetDescription(w, n); });
    }
    STDMETHODIMP GetWorkingDirectory(LPSTR dir, int size) override
    {
        return Out(dir, size, [this](LPWSTR w, int n) { return wide_->GetWorkingDirectory(w, n); });
    }
    STDMETHODIMP GetArguments(LPSTR args, int size) override
    {
        return Out(args, size, [this](LPWSTR w, int n) { return wide_->GetArguments(w, n); });
    }
    STDMETHODIMP GetIconLocation(LPSTR path, int size, int* icon) override
    {
        std::vector<wchar_t> wide(MAX_PATH, L'\0');
        // The icon index goes straight into the caller's variable, so it can be set although the
        // path is then refused.
        return TextOut(wide_->GetIconLocation(wide.data(), MAX_PATH, icon), wide.data(), path, size);
    }

    // No text
    STDMETHODIMP GetIDList(PIDLIST_ABSOLUTE* items) override { return wide_->GetIDList(items); }
    STDMETHODIMP SetIDList(PCIDLIST_ABSOLUTE items) override { return wide_->SetIDList(items); }
    STDMETHODIMP GetHotkey(WORD* key) override { return wide_->GetHotkey(key); }
    STDMETHODIMP SetHotkey(WORD key) override { return wide_->SetHotkey(key); }
    STDMETHODIMP GetShowCmd(int* show) override { return wide_->GetShowCmd(show); }
    STDMETHODIMP SetShowCmd(int show) override { return wide_->SetShowCmd(show); }
    STDMETHODIMP Resolve(HWND window, DWORD flags) override { return wide_->Resolve(window, flags); }

private:
    template <class Set>
    static HRESULT In(LPCSTR text, Set set)
    {
        // A null text reaches the wide setter as null; a text that is no code page 932 stops here
        // and the wide link stays unchanged.
        WideArg wide(text);
        return wide.ok() ? set(wide.get()) : HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    }
    // The wide texts of a link are at most INFOTIPSIZE (1024) characters.
    template <class Get>
    static HRESULT Out(LPSTR text, int size, Get get)
    {
        // The wide buffer doesn't follow the caller's `size`, so that the whole text is seen
        // first: a 30-character description asked for with 20 bytes fails as too small and isn't
        // silently shortened.
        const int units = 1024;
        std::vector<wchar_t> wide(units, L'\0');
        return TextOut(get(wide.data(), units), wide.data(), text, size);
    }

    IShellLinkW* wide_;
    IPersistFile* widePersist_;
    // Held by value, so it has no lifetime of its own and needs no separate deletion.
    PersistFace persist_;
    // Starts at one: that reference belongs to whoever receives the link from NewCp932ShellLink.
    LONG references_ = 1;
};

}  // namespace

IShellLinkA* NewCp932ShellLink(IShellLinkW* wide)
{
    IPersistFile* persist = NULL;
    if (FAILED(wide->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))))
        return NULL;
    IShellLinkA* link = new (std::nothrow) Cp932ShellLink(wide, persist);
    // The constructor has added its own reference by now; if the allocation failed, this gives
    // back the only one taken here.
    persist->Release();
    return link;
}

}  // namespace zev::win32
