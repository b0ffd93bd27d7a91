// The Linux host's link object where it makes its own choices: one count,
// IPersist, and what it keeps of the settings it is given. COM's documented
// rules for it are cases of the conformance suite.
#include <gtest/gtest.h>

#include "host/winapi.h"

namespace {

class LinkObject : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// The Linux host's link object answers IPersist too, and keeps one
// reference count for all its interfaces (the counts are COM's "for test
// purposes only", so this is the Linux host's own check).
TEST_F(LinkObject, AllInterfacesShareOneCount)
{
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IPersistFile* persist = nullptr;  // IPersist is reached through IPersistFile
    ASSERT_EQ(link->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid = {};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ShellLink);

    // One count for the object: 1 + three successful queries, then down to 0.
    EXPECT_EQ(link->AddRef(), 5u);
    EXPECT_EQ(link->Release(), 4u);
    EXPECT_EQ(persist->Release(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(link->Release(), 0u);  // deleted here; the sanitizer build sees any leak or reuse
}

TEST_F(LinkObject, SettingsAreKeptAsGiven)
{
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    const std::string target = "C:\\\x95\x5C\\app.exe";  // a double-byte character ending in 0x5C
    EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
    EXPECT_EQ(link->SetArguments("-a \"b c\""), S_OK);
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
    EXPECT_EQ(link->SetPath(("C:\\" + std::string(MAX_PATH - 3, 'a')).c_str()), E_INVALIDARG);
    EXPECT_EQ(link->GetPath(buffer, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_EQ(std::string(buffer), target);
    EXPECT_EQ(link->SetPath(("C:\\" + std::string(MAX_PATH - 4, 'a')).c_str()), S_OK);
    link->GetPath(buffer, MAX_PATH, nullptr, 0);
    EXPECT_EQ(std::string(buffer).size(), MAX_PATH - 1u);
    link->Release();
}

}  // namespace
