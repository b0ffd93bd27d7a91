// shell32 and ole32: the Programs folder (SHGetSpecialFolderLocation +
// SHGetPathFromIDListA), the shell's allocator, a shortcut written with
// IShellLinkA + IPersistFile::Save and read back byte by byte, and
// ShellExecuteA's error results; with kernel32's GetModuleFileNameA.
#include <gtest/gtest.h>

#include <cstring>

#include "KnownDifferences.h"
#include "LnkReader.h"
#include "Scratch.h"

namespace conformance {
namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsFullPath(const std::string& path)
{
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           path[2] == '\\';
}

// SHGetSpecialFolderLocation(CSIDL_PROGRAMS): "The file system directory
// that contains the user's program groups"; SHGetPathFromIDList gives its
// path (TRUE), and the caller frees the list with the shell's allocator.
TEST(Shell, TheProgramsFolderIsAFolderOfTheUser)
{
    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &pidl), S_OK);
    ASSERT_NE(pidl, nullptr);
    char path[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
    IMalloc* malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    malloc->Free(pidl);
    malloc->Release();

    std::string folder = path;
    EXPECT_TRUE(IsFullPath(folder)) << folder;
    EXPECT_EQ(Lower(folder.substr(folder.find_last_of('\\') + 1)), "programs") << folder;
    DWORD attributes = GetFileAttributesA(path);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell's allocator (SHGetMalloc, IMalloc): GetSize gives "the size of
// the allocated memory block in bytes"; Realloc keeps the contents, returns
// NULL and leaves the block as it was when it cannot grow it, and with a size
// of 0 frees the block and returns NULL. Free(NULL) does nothing.
TEST(Shell, TheTaskAllocatorKeepsSizesAndReallocates)
{
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    char* block = static_cast<char*>(allocator->Alloc(10));
    ASSERT_NE(block, nullptr);
    EXPECT_DOCUMENTED(allocator->GetSize(block), static_cast<SIZE_T>(10));
    std::memcpy(block, "012345678", 10);
    block = static_cast<char*>(allocator->Realloc(block, 1000));
    ASSERT_NE(block, nullptr);
    EXPECT_DOCUMENTED(allocator->GetSize(block), static_cast<SIZE_T>(1000));
    EXPECT_DOCUMENTED(std::string(block), std::string("012345678"));
    block[999] = 'z';
    EXPECT_DOCUMENTED(allocator->Alloc(static_cast<SIZE_T>(-1)), static_cast<void*>(nullptr));
    EXPECT_DOCUMENTED(allocator->Realloc(block, static_cast<SIZE_T>(-1)), static_cast<void*>(nullptr));
    EXPECT_DOCUMENTED(allocator->GetSize(block), static_cast<SIZE_T>(1000));
    EXPECT_DOCUMENTED(allocator->Realloc(block, 0), static_cast<void*>(nullptr));
    allocator->Free(nullptr);
    allocator->Release();
}

class ShellLink : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link_)),
                  S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)), S_OK);
    }
    void TearDown() override
    {
        if (file_)
            file_->Release();
        if (link_)
            link_->Release();
        CoUninitialize();
        ScratchFolderTest::TearDown();
    }

    // IPersistFile::Save takes the name in UTF-16: converted from the ANSI code page.
    HRESULT Save(const std::string& path)
    {
        WCHAR wide[MAX_PATH];
        if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0)
            return E_FAIL;
        return file_->Save(wide, TRUE);
    }

    IShellLinkA* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

std::u16string Utf16(const std::string& cp932)
{
    WCHAR wide[MAX_PATH];
    int n = MultiByteToWideChar(CP_ACP, 0, cp932.data(), static_cast<int>(cp932.size()), wide, MAX_PATH);
    return std::u16string(wide, wide + n);
}

// A shortcut as the updater makes one: a target (with Japanese in its
// name), arguments and an empty description. The saved file names the
// target's local path and holds the arguments.
TEST_F(ShellLink, SaveWritesTheTargetAndArguments)
{
    const std::string target = Path("\x83\x63\x81\x5b\x83\x8b.exe");  // ツール.exe
    MakeFile("\x83\x63\x81\x5b\x83\x8b.exe", "MZ");
    ASSERT_EQ(link_->SetPath(target.c_str()), S_OK);
    ASSERT_EQ(link_->SetDescription(""), S_OK);
    ASSERT_EQ(link_->SetArguments("--start \x82\xa0"), S_OK);

    const std::string lnk = Path("\x83\x89\x83\x93.LNK");  // ラン.LNK
    ASSERT_EQ(Save(lnk), S_OK);

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(lnk, &bytes)) << "no file at " << lnk;
    LnkFile parsed;
    std::string why;
    ASSERT_TRUE(ReadLnk(bytes, &parsed, &why)) << why;
    EXPECT_TRUE(parsed.flags & kLnkHasLinkInfo);
    EXPECT_EQ(Lower(parsed.localPath), Lower(target));
    EXPECT_TRUE(parsed.flags & kLnkHasArguments);
    EXPECT_DOCUMENTED_OR_KNOWN(parsed.arguments, Utf16("--start \x82\xa0"), Difference::WineLnkStringsEndInNul);
    // An empty description is no name at all.
    EXPECT_DOCUMENTED_OR_KNOWN(parsed.name, std::u16string(), Difference::WineLnkStringsEndInNul);

    // The link reads back through the interface as well.
    char got[MAX_PATH] = "";
    EXPECT_EQ(link_->GetArguments(got, MAX_PATH), S_OK);
    EXPECT_STREQ(got, "--start \x82\xa0");
}

TEST_F(ShellLink, SaveIntoAMissingFolderFails)
{
    MakeFile("t.exe", "MZ");
    ASSERT_EQ(link_->SetPath(Path("t.exe").c_str()), S_OK);
    EXPECT_TRUE(FAILED(Save(Path("nofolder\\x.lnk"))));
    EXPECT_EQ(GetFileAttributesA(Path("nofolder").c_str()), INVALID_FILE_ATTRIBUTES);
}

// ShellExecute: "If the function fails, the return value is an error value
// that is less than or equal to 32": SE_ERR_FNF for a file that is not
// there, SE_ERR_PNF for a folder that is not there.
class ShellOpen : public ScratchFolderTest {};

TEST_F(ShellOpen, MissingFilesAndFoldersAreReported)
{
    INT_PTR missingFile =
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", Path("missing.txt").c_str(), nullptr, nullptr, 1));
    EXPECT_EQ(missingFile, SE_ERR_FNF);
    INT_PTR relative =
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "missing.txt", nullptr, folder_.c_str(), 1));
    EXPECT_EQ(relative, SE_ERR_FNF);
    INT_PTR missingFolder = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", Path("nofolder\\missing.txt").c_str(), nullptr, nullptr, 1));
    EXPECT_LE(missingFolder, 32);
    EXPECT_TRUE(missingFolder == SE_ERR_PNF || missingFolder == SE_ERR_FNF) << missingFolder;
}

// GetModuleFileName(NULL): the full path of the program's file. "If the
// buffer is too small to hold the module name, the string is truncated to
// nSize characters including the terminating null character, the function
// returns nSize, and the function sets the last error to
// ERROR_INSUFFICIENT_BUFFER."
TEST(Module, FileNameIsTheProgramsFullPath)
{
    char path[MAX_PATH];
    SetLastError(0xDEAD);
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, strlen(path));
    EXPECT_TRUE(IsFullPath(path)) << path;
    std::string name = Lower(std::string(path).substr(std::string(path).find_last_of('\\') + 1));
    EXPECT_EQ(name.rfind("test_conformance", 0), 0u) << path;
    DWORD attributes = GetFileAttributesA(path);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Too small, down to one byte and up to one byte short of the NUL.
    for (DWORD size : {DWORD{1}, DWORD{5}, n}) {
        SCOPED_TRACE(size);
        char small[MAX_PATH + 1];
        std::memset(small, 'x', sizeof small);
        SetLastError(0);
        EXPECT_DOCUMENTED(GetModuleFileNameA(nullptr, small, size), size);
        EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::string(small, size - 1), std::string(path, size - 1));
        EXPECT_DOCUMENTED_OR_KNOWN(small[size - 1], '\0', Difference::WineModuleNameNotTerminated);
        EXPECT_EQ(small[size], 'x');
    }
    // Room for the NUL: the whole name.
    char exact[MAX_PATH + 1];
    EXPECT_DOCUMENTED(GetModuleFileNameA(nullptr, exact, n + 1), n);
    EXPECT_DOCUMENTED(std::string(exact), std::string(path));
}

// A document that opens: "If the function succeeds, it returns a value
// greater than 32." The program registered for the type does the opening.
// Where the suite runs, .txt is registered to a harmless opener that copies
// the file to its own name plus ".opened": in the Wine prefix by
// wine-run.sh, and for the Linux host by $ZEVUPDATE_OPEN (open-copy.sh, set
// by CTest). So the case also sees that the opener ran, with that very file.
// A folder whose name holds a 0x5C trail byte (表: 0x95 0x5C) must reach the
// opener whole.
TEST_F(ShellOpen, AnOpenedDocumentReportsMoreThan32)
{
    const std::string content = "readme \x82\xa0\r\n";
    MakeFolder("\x95\x5c");
    for (const std::string& name : {std::string("readme.txt"), std::string("\x95\x5c\\readme.txt")}) {
        SCOPED_TRACE(name);
        MakeFile(name, content);
        INT_PTR result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(nullptr, "open", Path(name).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_GT(result, 32);
        // On Windows itself .txt keeps its own opener (Notepad): only the result counts there.
        if (CurrentImplementation() == Implementation::Windows)
            continue;
        // The opener may still be running when the call returns (Windows
        // starts it and does not wait): wait up to 20 s for the whole copy.
        std::string copied;
        for (int waited = 0; waited < 200; ++waited) {
            if (ReadWholeFile(Path(name + ".opened"), &copied) && copied == content)
                break;
            Sleep(100);
        }
        EXPECT_EQ(copied, content) << "the opener did not copy " << name;
    }
}

}  // namespace
}  // namespace conformance
