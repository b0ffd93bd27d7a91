// What a file handle does once open: the share modes it holds against later
// opens, reading and writing within its access, and what the handle calls
// say of handles that are not (or no longer) open.
#include <gtest/gtest.h>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

class FileHandles : public ScratchFolderTest {
protected:
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                DWORD attributes = FILE_ATTRIBUTE_NORMAL)
    {
        return CreateFileA(Path(name).c_str(), access, share, nullptr, disposition, attributes, nullptr);
    }
};

// "Creating and Opening Files": the second open must be allowed by the share
// mode of the first and must itself share the first one's access. DELETE
// access needs FILE_SHARE_DELETE of the first; an open with no data access
// (dwDesiredAccess 0, to query metadata) takes no part in sharing.
TEST_F(FileHandles, ShareModesAlsoCoverDeleteAndNoAccess)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool opens;
    } const cases[] = {
        {W, SR, R, SR, false},                                       // the readme check while a writer holds the file
        {R, SR | SW, W, SR | SW, true}, {R, SR | SW, W, SW, false},  // the writer must share reading with the reader
        {0, 0, R | W, 0, true},         {R, SR, DELETE, SR | SW | SD, false}, {R, SR | SD, DELETE, SR | SW | SD, true},
    };
    MakeFile("shared.txt", "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "first " << c.firstAccess << "/" << c.firstShare << ", second "
                                        << c.secondAccess << "/" << c.secondShare);
        HANDLE first = Open("shared.txt", c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HandleCloser closeFirst(first);
        SetLastError(0);
        // Names differ in case only: the same file.
        HANDLE second = Open("SHARED.TXT", c.secondAccess, c.secondShare);
        DWORD error = GetLastError();
        HandleCloser closeSecond(second);
        EXPECT_DOCUMENTED(second != INVALID_HANDLE_VALUE, c.opens);
        if (!c.opens)
            EXPECT_DOCUMENTED(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
}

// "To open a directory using CreateFile, specify the
// FILE_FLAG_BACKUP_SEMANTICS flag": without it, a folder is access denied.
TEST_F(FileHandles, AFolderIsNoFile)
{
    MakeFolder("sub");
    SetLastError(0);
    HANDLE h = Open("sub", GENERIC_READ | GENERIC_WRITE, 0);
    HandleCloser close(h);
    EXPECT_DOCUMENTED(h == INVALID_HANDLE_VALUE, true);
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    h = Open("nofolder\\new.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
    HandleCloser closeMissing(h);
    EXPECT_DOCUMENTED(h == INVALID_HANDLE_VALUE, true);
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// ReadFile and WriteFile need the handle's access (ERROR_ACCESS_DENIED
// otherwise); "When a synchronous read operation reaches the end of a file,
// ReadFile returns TRUE and sets *lpNumberOfBytesRead to zero."
TEST_F(FileHandles, ReadsAndWritesWithinTheAccess)
{
    HANDLE h = Open("out.bin", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abc\0def", 7, &n, nullptr));
    EXPECT_EQ(n, 7u);
    char buffer[16];
    EXPECT_DOCUMENTED(ReadFile(h, buffer, sizeof buffer, &n, nullptr), FALSE);
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(Path("out.bin"), &content));
    EXPECT_EQ(content, std::string("abc\0def", 7));

    h = Open("out.bin", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HandleCloser close(h);
    EXPECT_TRUE(ReadFile(h, buffer, 5, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), std::string("abc\0d", 5));
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // the rest
    EXPECT_EQ(std::string(buffer, n), "ef");
    n = 99;
    EXPECT_DOCUMENTED(ReadFile(h, buffer, sizeof buffer, &n, nullptr), TRUE);
    EXPECT_DOCUMENTED(n, static_cast<DWORD>(0));
    EXPECT_DOCUMENTED(WriteFile(h, "x", 1, &n, nullptr), FALSE);
    EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A file created with FILE_ATTRIBUTE_READONLY is read-only from then on, but
// the handle that created it may still write ("the file is read-only ...
// applications can read the file, but cannot write to it or delete it").
TEST_F(FileHandles, ACreatedReadOnlyFileStillTakesTheCreatorsWrites)
{
    HANDLE h = Open("ro.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_DOCUMENTED(WriteFile(h, "x", 1, &n, nullptr), TRUE);
    EXPECT_TRUE(CloseHandle(h));
    DWORD attributes = GetFileAttributesA(Path("ro.txt").c_str());
    EXPECT_DOCUMENTED(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(Path("ro.txt"), &content));
    EXPECT_EQ(content, "x");
}

// CloseHandle and ReadFile on a handle that is not open: FALSE with
// ERROR_INVALID_HANDLE (outside a debugger), and nothing read.
TEST_F(FileHandles, HandlesThatAreNotOpenAreRefused)
{
    MakeFile("f.txt", "data");
    HANDLE h = Open("f.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), h}) {
        SCOPED_TRACE(bad == nullptr ? "null" : "closed");
        SetLastError(0);
        EXPECT_DOCUMENTED(CloseHandle(bad), FALSE);
        EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        DWORD n = 1;
        char c;
        EXPECT_DOCUMENTED(ReadFile(bad, &c, 1, &n, nullptr), FALSE);
        EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_DOCUMENTED(n, static_cast<DWORD>(0));
    }
}

}  // namespace
}  // namespace conformance
