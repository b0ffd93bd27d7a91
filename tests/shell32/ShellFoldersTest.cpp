// The Start-menu Programs folder as the Linux host keeps it, and the whole sequence
// of calls that the shortcut step makes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/LnkInfo.h"
#include "host/posix/kernel32/Faults.h"
#include "host/posix/kernel32/Paths.h"
#include "host/winapi.h"
#include "support/TestSupport.h"

namespace {

// Tests the lookup chain from a folder id to an ID list to a path, and the allocator that frees
// the list. The folder's place is asked from the host, so no test depends on the user name in it.
// TearDown disarms faults, which would otherwise outlive the test that armed them.
class ProgramsFolder : public zevtest::PrefixTest {
protected:
    void TearDown() override
    {
        zev::posix::ClearFaults();
        PrefixTest::TearDown();
    }

    // Where the prefix keeps the Start menu, made as a user profile has it.
    std::string MakeProgramsFolder()
    {
        std::string linuxPath;
        // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(zev::posix::ToLinuxPath(zev::posix::ProgramsDirWindows().c_str(), &linuxPath));
        MakeDirs(linuxPath);
        return linuxPath;
    }
};

TEST_F(ProgramsFolder, PathComesBackThroughTheIdListAndIsFreedByTheAllocator)
{
    const std::string programs = MakeProgramsFolder();
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), S_OK);
    // Checked before use, since the list is read and freed below.
    ASSERT_NE(pidl, nullptr);

    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    const std::string text = path;
    // rfind with position 0 can match only at the start, so this is a "begins with" test. The user
    // name that follows is left open.
    EXPECT_EQ(text.rfind("C:\\users\\", 0), 0u) << text;
    // Compares the last 20 characters, the length of \Start Menu\Programs.
    EXPECT_EQ(text.substr(text.size() - std::strlen("\\Start Menu\\Programs")), "\\Start Menu\\Programs") << text;
    std::string mapped;
    ASSERT_TRUE(zev::posix::ToLinuxPath(path, &mapped));
    // Closes the circle: the Windows path from the ID list maps back to the Linux folder made at
    // the start.
    EXPECT_EQ(mapped, programs);

    allocator->Free(pidl);  // the sanitizer build sees a mismatch or a leak
    // Gives back the reference that SHGetMalloc handed out, after the last use of the allocator.
    allocator->Release();
}

TEST_F(ProgramsFolder, MissingFolderIsAnErrorAndNoIdList)
{
    // A new prefix comes with the folder; a user may have removed it.
    std::filesystem::remove(MakeProgramsFolder());
    // Starts as a non-null dummy, so the null check below proves that the failing call cleared it.
    PIDLIST_ABSOLUTE pidl = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(pidl, nullptr);
}

TEST_F(ProgramsFolder, OnlyTheProgramsFolderIsKnown)
{
    // The folder exists, so the error below is due to the id and not to a missing folder.
    MakeProgramsFolder();
    const int kDesktop = 0x0000, kStartMenu = 0x000B, kCommonPrograms = 0x0017;
    for (int csidl : {kDesktop, kStartMenu, kCommonPrograms}) {
        PIDLIST_ABSOLUTE pidl = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
        EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, csidl, &pidl), E_INVALIDARG) << csidl;
        EXPECT_EQ(pidl, nullptr);
    }
}

// An ID list is a run of items, each starting with a two-byte little-endian size that counts
// itself; a size of 0 ends the list. No prefix is needed, as the lists are built by hand.
TEST(IdList, ForeignOrEmptyListGivesFalseAndAnEmptyBuffer)
{
    const unsigned char empty[2] = {0, 0};
    const unsigned char foreign[] = {6, 0, 0x1F, 0x50, 0xE0, 0x4F, 0, 0};  // a real shell's root item
    // The item is 6 bytes long and its text C:x runs to the last of them with no NUL. The two
    // zeros after it are the end of the list, so a reader that runs past the item would wrongly
    // find a terminated string.
    const unsigned char unterminated[] = {6, 0, 0x5A, 'C', ':', 'x', 0, 0};
    // No length is passed along, so the callee has to find the end from the sizes in the list.
    for (const unsigned char* list : {empty, foreign, unterminated}) {
        char path[MAX_PATH];
        // Filled with 'x' so that a NUL in path[0] must have been written by the call.
        std::memset(path, 'x', sizeof path);
        EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(list), path));
        EXPECT_EQ(path[0], '\0');
    }
    char path[MAX_PATH] = "x";
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
    EXPECT_EQ(path[0], '\0');
}

TEST_F(ProgramsFolder, ArmedFaultsFailTheLookups)
{
    MakeProgramsFolder();
    const HRESULT kError = E_OUTOFMEMORY;
    // A fault is armed under the name of the call and makes its next call fail with the given
    // code.
    zev::posix::InjectFault("SHGetMalloc", static_cast<uint32_t>(kError));
    IMalloc* allocator = reinterpret_cast<IMalloc*>(1);
    EXPECT_EQ(SHGetMalloc(&allocator), kError);
    EXPECT_EQ(allocator, nullptr);

    zev::posix::InjectFault("SHGetSpecialFolderLocation", static_cast<uint32_t>(kError));
    PIDLIST_ABSOLUTE pidl = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), kError);
    EXPECT_EQ(pidl, nullptr);

    // The same call now succeeds, and its list is needed for the path lookups below.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), S_OK) << "disarmed after one failure";
    // This function returns a BOOL and no HRESULT, so no error code is armed; a fault with code 0
    // still makes it fail.
    zev::posix::InjectFault("SHGetPathFromIDListA", 0);
    char path[MAX_PATH] = "x";
    EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));
    EXPECT_EQ(path[0], '\0');
    // Same list, same buffer: the first failure used up the fault and left the list intact.
    EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
    allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(pidl);
    allocator->Release();
}

// The shortcut step's calls in its order, with a Japanese link name: the
// link lands in the Programs folder under its UTF-8 name and reads back.
TEST_F(ProgramsFolder, ShortcutSequenceWritesTheLinkIntoThePrograms)
{
    const std::string programs = MakeProgramsFolder();
    // The content is 7 bytes long, which comes back as the "File size" field at the end.
    zevtest::WriteFile(Linux("ツール/ツール.exe"), "program");

    CoInitialize(nullptr);
    char folder[MAX_PATH] = "";
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), 0);
    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), 0);
    SHGetPathFromIDListA(pidl, folder);
    // The path is already copied into folder, so the list can go.
    allocator->Free(pidl);
    allocator->Release();

    // Put together in code page 932, as the folder came from an "A" call; it becomes UTF-16 only
    // for Save.
    const std::string linkPath = std::string(folder) + "\\" + zevtest::Sjis("ツール") + ".LNK";
    const std::string target = zevtest::Sjis("C:\\ツール\\ツール.exe");
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    // A second interface on the same object: what is set through link is what file saves.
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
    EXPECT_EQ(link->SetDescription(""), S_OK);
    EXPECT_EQ(link->SetArguments(""), S_OK);
    WCHAR wide[MAX_PATH];
    // Length -1 converts the terminating NUL as well, which Save needs to find the end. The result
    // is 0 on failure.
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH), 0);
    EXPECT_EQ(file->Save(wide, TRUE), S_OK);
    // Each interface pointer holds its own reference, and both are released before CoUninitialize.
    file->Release();
    link->Release();
    CoUninitialize();

    const std::string written = programs + "/ツール.LNK";
    ASSERT_TRUE(zevtest::Exists(written));
    auto info = zevtest::RunLnkInfo(written);
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Local path"), "C:\\ツール\\ツール.exe") << info.output;
    // The empty strings set above are left out of the file, not stored as empty.
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Command line arguments"), "<absent>") << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "Description"), "<absent>") << info.output;
    EXPECT_EQ(zevtest::LnkInfoField(info.output, "File size"), "7 bytes") << info.output;
}

}  // namespace
