// COM's rules for the link object, as the shortcut step relies on them.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "host/winapi.h"

namespace {

// COM counts initialisation per thread; a fresh thread starts uninitialised
// whatever earlier tests did on the main one.
template <typename F>
void OnFreshThread(F f) {
    // The join makes the test wait for the checks made in f, and destroying a thread that is still
    // joinable would end the program. A failed ASSERT inside f leaves only f, not the calling
    // test.
    std::thread t(f);
    t.join();
}

// The thread's count goes 0, 1, 2, 1, 0 and then 1, 0 again. Creation must fail at 0 and work at
// 1.
TEST(Com, InitialisationIsCountedPerThread) {
    OnFreshThread([] {
        // A non-null start value, so the check for nullptr below proves that the failing call
        // cleared the pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);

        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE means already initialised, but the call still counts and needs its own
        // CoUninitialize.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        CoUninitialize();
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object), S_OK)
            << "one initialisation is still outstanding";
        // The object is released while COM is still initialised; the next line takes the count to
        // 0.
        static_cast<IShellLinkA*>(object)->Release();
        CoUninitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK) << "fully uninitialised, the next call initialises again";
        CoUninitialize();
    });
}

// Holds one COM initialisation on the test's thread for the length of each test. The result needs
// no check for pairing: S_OK and S_FALSE both count, and TearDown undoes either.
class LinkObject : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// One call of CoCreateInstance and its expected result. The ids are held by pointer, so they must
// outlive the test run, as the global constants in the table do.
struct CreateCase {
    const char* name;
    const CLSID* clsid;
    // True passes an outer object, which asks for aggregation.
    bool outer;
    DWORD context;
    const IID* iid;
    HRESULT expected;
};
// gtest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateInstance : public LinkObject, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateInstance, GivesTheInterfaceOrTheError) {
    const CreateCase& c = GetParam();
    // Serves only as a non-null outer pointer. It lives on the stack, so its counts are fixed and
    // Release deletes nothing.
    struct Outer : IUnknown {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
    } outer;
    void* object = reinterpret_cast<void*>(1);
    HRESULT hr = CoCreateInstance(*c.clsid, c.outer ? &outer : nullptr, c.context, *c.iid, &object);
    EXPECT_EQ(hr, c.expected);
    if (SUCCEEDED(hr)) {
        ASSERT_NE(object, nullptr);
        // This Release both checks the count and frees the object. The cast suits every interface
        // in the table, since each begins with the IUnknown methods.
        EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u) << "a new object holds exactly one reference";
    } else {
        EXPECT_EQ(object, nullptr);
    }
}

// Used both as a class nobody registered and as an interface the link lacks. Its first field is
// one below the 0x00021401 of CLSID_ShellLink, so a comparison must look at every byte to tell
// them apart.
const GUID kOtherClass = {0x00021400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// NotInProcess names the right class but leaves out CLSCTX_INPROC_SERVER, and expects the same
// error as an unknown class. Aggregated asks for IUnknown, the one interface COM allows with an
// outer object, so the error can come only from aggregation itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateInstance,
    ::testing::Values(
        CreateCase{"ShellLinkA", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IShellLinkA, S_OK},
        CreateCase{"PersistFile", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IPersistFile, S_OK},
        CreateCase{"Unknown", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &IID_IUnknown, S_OK},
        CreateCase{"UnregisteredClass", &kOtherClass, false, CLSCTX_INPROC_SERVER, &IID_IUnknown,
                   REGDB_E_CLASSNOTREG},
        CreateCase{"NotInProcess", &CLSID_ShellLink, false, 0x4, &IID_IShellLinkA, REGDB_E_CLASSNOTREG},
        CreateCase{"Aggregated", &CLSID_ShellLink, true, CLSCTX_INPROC_SERVER, &IID_IUnknown,
                   CLASS_E_NOAGGREGATION},
        CreateCase{"UnsupportedInterface", &CLSID_ShellLink, false, CLSCTX_INPROC_SERVER, &kOtherClass,
                   E_NOINTERFACE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkObject, InterfacesReachEachOtherAndShareOneCount) {
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);

    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_NE(file, nullptr);
    IShellLinkA* back = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&back)), S_OK);
    // Stricter than COM identity, which promises equal pointers only for IUnknown.
    EXPECT_EQ(back, link);

    // COM identity: IUnknown from either interface is the same pointer.
    IUnknown* fromLink = nullptr;
    IUnknown* fromFile = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromLink)), S_OK);
    ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFile)), S_OK);
    EXPECT_EQ(fromLink, fromFile);

    IPersistFile* persist = nullptr;  // IPersist is reached through IPersistFile
    // GetClassID is the first method after those of IUnknown in both interfaces, so calling it
    // through an IPersistFile pointer reaches the right slot.
    ASSERT_EQ(link->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid = {};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ShellLink);

    // A refused query must clear the pointer and add no reference; an extra one would make the
    // AddRef below return 8.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(file->QueryInterface(kOtherClass, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // One count for the object: 1 + five successful queries, then down to 0.
    EXPECT_EQ(link->AddRef(), 7u);
    // The releases go through different interface pointers, yet each must lower the same number.
    // Separate counts per interface would break the sequence.
    EXPECT_EQ(link->Release(), 6u);
    EXPECT_EQ(persist->Release(), 5u);
    EXPECT_EQ(fromFile->Release(), 4u);
    EXPECT_EQ(fromLink->Release(), 3u);
    EXPECT_EQ(back->Release(), 2u);
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(link->Release(), 0u);  // deleted here; the sanitizer build sees any leak or reuse
}

TEST_F(LinkObject, SettingsAreKeptAsGiven) {
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    const std::string target = "C:\\\x95\x5C\\app.exe";  // a double-byte character ending in 0x5C
    EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
    EXPECT_EQ(link->SetArguments("-a \"b c\""), S_OK);
    // An empty description is accepted, unlike the empty path further down.
    EXPECT_EQ(link->SetDescription(""), S_OK);

    char buffer[MAX_PATH];
    EXPECT_EQ(link->GetPath(buffer, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(buffer), target);
    EXPECT_EQ(link->GetArguments(buffer, MAX_PATH), S_OK);
    EXPECT_EQ(std::string(buffer), "-a \"b c\"");
    EXPECT_EQ(link->GetDescription(buffer, MAX_PATH), S_OK);
    EXPECT_EQ(std::string(buffer), "");

    // A short buffer never splits a double-byte character.
    EXPECT_EQ(link->GetPath(buffer, 5, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(buffer), "C:\\");

    // Empty, missing and overlong paths are refused and change nothing.
    EXPECT_EQ(link->SetPath(""), E_INVALIDARG);
    EXPECT_EQ(link->SetPath(nullptr), E_INVALIDARG);
    // 3 + (MAX_PATH - 3) is 260 characters, which leaves no room for the NUL. The accepted path
    // below has 259, the longest that fits.
    EXPECT_EQ(link->SetPath(("C:\\" + std::string(MAX_PATH - 3, 'a')).c_str()), E_INVALIDARG);
    EXPECT_EQ(link->GetPath(buffer, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(buffer), target);
    EXPECT_EQ(link->SetPath(("C:\\" + std::string(MAX_PATH - 4, 'a')).c_str()), S_OK);
    link->GetPath(buffer, MAX_PATH, nullptr, 0);
    EXPECT_EQ(std::string(buffer).size(), MAX_PATH - 1u);
    // Drops the only reference before TearDown uninitialises COM.
    link->Release();
}

}  // namespace
