// COM's rules for the shell's link object, as the shortcut step relies on
// them (objbase.h, combaseapi.h, unknwn.h): initialisation counted per
// thread, CoCreateInstance's results, and one object behind its interfaces.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "KnownDifferences.h"
#include "host/winapi.h"

namespace conformance {
namespace {

// A GUID that names no class and no interface anywhere.
const GUID kOtherClass = {0x5a1d0f3e, 0x7c42, 0x4b19, {0x9e, 0x0d, 0x31, 0x6a, 0xc2, 0x58, 0x77, 0x04}};

// COM counts initialisation per thread; a fresh thread starts uninitialised
// whatever earlier cases did on the main one.
template <typename F>
void OnFreshThread(F f)
{
    std::thread t(f);
    t.join();
}

// CoInitialize: S_OK the first time on a thread, S_FALSE when already
// initialised; "each successful call ... must be balanced by a
// corresponding call to CoUninitialize". Without it, CoCreateInstance fails
// with CO_E_NOTINITIALIZED and sets *ppv to NULL.
TEST(Com, InitialisationIsCountedPerThread)
{
    OnFreshThread([] {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_DOCUMENTED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                          CO_E_NOTINITIALIZED);
        EXPECT_DOCUMENTED(object, static_cast<void*>(nullptr));

        EXPECT_DOCUMENTED(CoInitialize(nullptr), S_OK);
        EXPECT_DOCUMENTED(CoInitialize(nullptr), S_FALSE);
        CoUninitialize();
        // One initialisation is still outstanding.
        HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object);
        EXPECT_DOCUMENTED(hr, S_OK);
        if (SUCCEEDED(hr))
            static_cast<IShellLinkA*>(object)->Release();
        CoUninitialize();
        EXPECT_DOCUMENTED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                          CO_E_NOTINITIALIZED);
        // Fully uninitialised, the next call initialises again.
        EXPECT_DOCUMENTED(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    });
}

class LinkObject : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// CoCreateInstance: REGDB_E_CLASSNOTREG for a class not registered in the
// context asked for, CLASS_E_NOAGGREGATION when the class cannot be
// aggregated, E_NOINTERFACE when it has not the interface; *ppv is NULL
// whenever it fails. A new object holds one reference.
TEST_F(LinkObject, CreateInstanceGivesTheInterfaceOrTheError)
{
    struct Outer : IUnknown {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
    } outer;
    struct Case {
        const char* name;
        const CLSID* clsid;
        bool outer;
        DWORD context;
        const IID* iid;
        HRESULT expected;
    } const cases[] = {
        {"IShellLinkA", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IShellLinkA, S_OK},
        {"IPersistFile", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IPersistFile, S_OK},
        {"IUnknown", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IUnknown, S_OK},
        {"an unregistered class", &kOtherClass, false, CLSCTX_INPROC_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"a local server", &CLSID_ShellLink, false, 0x4 /* CLSCTX_LOCAL_SERVER */, &IID_IShellLinkA,
         REGDB_E_CLASSNOTREG},
        {"aggregated", &CLSID_ShellLink, true, CLSCTX_INPROC_SERVER, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {"an interface it lacks", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &kOtherClass, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* object = reinterpret_cast<void*>(1);
        HRESULT hr = CoCreateInstance(*c.clsid, c.outer ? &outer : nullptr, c.context, *c.iid, &object);
        EXPECT_DOCUMENTED(hr, c.expected);
        if (SUCCEEDED(hr)) {
            ASSERT_NE(object, nullptr);
            EXPECT_DOCUMENTED(static_cast<IUnknown*>(object)->Release(), static_cast<ULONG>(0));
        } else {
            EXPECT_DOCUMENTED(object, static_cast<void*>(nullptr));
        }
    }
}

// QueryInterface: every interface reaches every other, IUnknown is one
// pointer whichever interface it is asked from (COM identity), and a missing
// interface is E_NOINTERFACE with a NULL pointer. GetClassID names
// CLSID_ShellLink.
TEST_F(LinkObject, InterfacesReachEachOther)
{
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);

    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_NE(file, nullptr);
    IShellLinkA* back = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_DOCUMENTED(back, link);

    IUnknown* fromLink = nullptr;
    IUnknown* fromFile = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromLink)), S_OK);
    ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFile)), S_OK);
    EXPECT_DOCUMENTED(fromLink, fromFile);

    CLSID clsid = {};
    EXPECT_DOCUMENTED(file->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_ShellLink);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_DOCUMENTED(file->QueryInterface(kOtherClass, &none), E_NOINTERFACE);
    EXPECT_DOCUMENTED(none, static_cast<void*>(nullptr));

    for (IUnknown* each : {fromFile, fromLink, static_cast<IUnknown*>(back), static_cast<IUnknown*>(file)})
        each->Release();
    // The last reference goes with the last Release.
    EXPECT_DOCUMENTED(link->Release(), static_cast<ULONG>(0));
}

}  // namespace
}  // namespace conformance
