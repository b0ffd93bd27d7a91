// CreateFileA and its handles: dispositions, the sharing rules between
// handles, reading and writing, and bad handles.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PosixTestSupport.h"
#include "host/winapi.h"

namespace {

using zevtest::ReadFile;
using zevtest::WriteFile;

// Drives the Win32 file calls on C: paths and checks the results from the host side, where Linux()
// gives the path of the same file. Each test starts with a readme.txt holding "hello". Open
// records valid handles in open_, Close takes them out, and TearDown closes what is left, so a
// handle from Open must be closed through Close or it would be closed twice. Tests that call
// CreateFileA directly close their own handles. Plain ReadFile and WriteFile are the zevtest
// helpers; the Win32 calls need the leading "::".
class FileHandlesTest : public zevtest::PrefixTest {
protected:
    void SetUp() override {
        PrefixTest::SetUp();
        WriteFile(Linux("readme.txt"), "hello");
    }

    // Runs after a failed ASSERT too, so a test that stops early does not leave handles open to
    // upset the sharing checks of the next one. The handles go before the base class tears down.
    void TearDown() override {
        for (HANDLE h : open_) CloseHandle(h);
        PrefixTest::TearDown();
    }

    // A failed open records nothing and leaves the last error for the caller to read.
    HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
        HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) open_.push_back(h);
        return h;
    }

    // The handle leaves open_ even if closing it failed, so TearDown does not try it again.
    void Close(HANDLE h) {
        EXPECT_TRUE(CloseHandle(h));
        open_.erase(std::remove(open_.begin(), open_.end(), h), open_.end());
    }

    std::vector<HANDLE> open_;
};

// The rule works both ways: the share mode of the first open must cover the access of the second,
// and the share mode of the second must cover the access of the first. With R, SR and then W, SR |
// SW, the second allows the reader, but the first does not allow writing, so the second open
// fails.
TEST_F(FileHandlesTest, SharingRulesBetweenTwoOpens) {
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
    constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    const Case cases[] = {
        {R, SR, R, SR, true},
        {W, SR, R, SR, false},   // the readme check while a writer holds the file
        {W, SR | SW, R, SR, false},  // the new open must share writing with the writer
        {W, SR | SW, R, SR | SW, true},
        {R, 0, R, SR | SW | SD, false},  // the first shares nothing
        {R, SR, W, SR | SW, false},
        {R, SR | SW, W, SW, false},  // the writer must share reading with the reader
        {R, SR | SW, W, SR | SW, true},
        {0, 0, R | W, 0, true},  // no data access takes no part in sharing
        {R, SR, DELETE, SR | SW | SD, false},
        {R, SR | SD, DELETE, SR | SW | SD, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        HANDLE first = Open("C:\\readme.txt", c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE) << "row " << row;
        SetLastError(0);
        // The other spelling of the name shows that sharing is tracked by file, not by path text.
        HANDLE second = Open("C:\\README.TXT", c.secondAccess, c.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << "row " << row;
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "row " << row;
        else
            Close(second);
        // The next row needs the file free of handles, or this row's share mode would decide its
        // result.
        Close(first);
        ++row;
    }
}

TEST_F(FileHandlesTest, ClosingTheWriterLetsTheReaderIn) {
    HANDLE writer = Open("C:\\readme.txt", GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // Refused because the reader's share mode leaves out the writing that the first handle holds.
    EXPECT_EQ(Open("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    Close(writer);
    // The same call as before now succeeds, so the open writer alone was in the way. TearDown
    // closes this handle.
    EXPECT_NE(Open("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
}

TEST_F(FileHandlesTest, Dispositions) {
    struct Case {
        const char* path;
        DWORD disposition;
        bool opens;
        // Checked after successful opens as well: OPEN_ALWAYS and CREATE_ALWAYS return a valid
        // handle and still report ERROR_ALREADY_EXISTS when the file was there.
        DWORD error;        // last error afterwards
        // Null means that new.txt must not exist afterwards.
        const char* after;  // contents of readme.txt / new.txt afterwards
    };
    const Case cases[] = {
        {"C:\\readme.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "hello"},
        {"C:\\readme.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "hello"},
        {"C:\\readme.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"C:\\readme.txt", TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"C:\\readme.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "hello"},
        {"C:\\new.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\new.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\new.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"C:\\new.txt", CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"C:\\new.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"C:\\None\\new.txt", OPEN_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},  // a directory
    };
    for (const Case& c : cases) {
        // Both files are reset for each row, so the rows do not depend on their order.
        WriteFile(Linux("readme.txt"), "hello");
        std::remove(Linux("new.txt").c_str());
        // A made-up earlier error: the rows that expect ERROR_SUCCESS pass only if the open itself
        // clears it.
        SetLastError(12345);
        // Share mode 0 makes the handle exclusive, so it has to be closed before the next row
        // opens the same file.
        HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        std::string what = std::string(c.path) + " disposition " + std::to_string(c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << what;
        EXPECT_EQ(GetLastError(), c.error) << what;
        if (h != INVALID_HANDLE_VALUE) Close(h);
        std::string file = std::string(c.path) == "C:\\readme.txt" ? "readme.txt" : "new.txt";
        if (c.after)
            EXPECT_EQ(ReadFile(Linux(file)), c.after) << what;
        else
            EXPECT_FALSE(zevtest::Exists(Linux("new.txt"))) << what;
    }
}

TEST_F(FileHandlesTest, ReadOnlyFileOpensForReadingOnlyEvenForRoot) {
    // Host permission bits do not stop root from writing, so the refusals below must come from the
    // call looking at the mode itself.
    ASSERT_EQ(chmod(Linux("readme.txt").c_str(), 0444), 0);
    EXPECT_NE(Open("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open("C:\\readme.txt", GENERIC_WRITE, FILE_SHARE_READ, disposition), INVALID_HANDLE_VALUE);
        // The reader opened above is still open and shares only reading, which would also rule out
        // a writer. The expected code shows that the read-only check wins over the sharing
        // violation.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // CREATE_ALWAYS and TRUNCATE_EXISTING must be refused before they empty the file.
    EXPECT_EQ(ReadFile(Linux("readme.txt")), "hello");
}

TEST_F(FileHandlesTest, ReadsAndWrites) {
    HANDLE h = Open("C:\\out.bin", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    // The length is explicit because of the NUL inside the data; a string length would stop at 3.
    EXPECT_TRUE(::WriteFile(h, "abc\0def", 7, &n, nullptr));
    EXPECT_EQ(n, 7u);
    char buffer[16];
    EXPECT_FALSE(::ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // not opened for reading
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The handle shares nothing, so the second open below would fail while it stayed open.
    Close(h);
    EXPECT_EQ(ReadFile(Linux("out.bin")), std::string("abc\0def", 7));

    h = Open("C:\\out.bin", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Takes five of the seven bytes. The handle keeps its position, so the next read asks for 16
    // and gets the last two.
    EXPECT_TRUE(::ReadFile(h, buffer, 5, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), std::string("abc\0d", 5));
    EXPECT_TRUE(::ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // the rest
    EXPECT_EQ(std::string(buffer, n), "ef");
    EXPECT_TRUE(::ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // end of file: success, nothing read
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(::WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileHandlesTest, CreatesReadOnlyFilesWhenAsked) {
    // Called directly because Open always passes FILE_ATTRIBUTE_NORMAL. The handle is therefore
    // not in open_ and is closed by hand.
    HANDLE h = CreateFileA("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(::WriteFile(h, "x", 1, &n, nullptr));  // the handle itself may still write
    EXPECT_TRUE(CloseHandle(h));
    // The archive attribute is expected as well, though only the read-only one was asked for.
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
}

TEST_F(FileHandlesTest, BadHandles) {
    int local = 0;
    // The address of a local stands for a pointer that looks valid but was not handed out as a
    // handle.
    for (HANDLE h : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&local)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // Starts at 1 so that the later check for 0 proves the failed read resets the count.
        DWORD n = 1;
        char c;
        EXPECT_FALSE(::ReadFile(h, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(n, 0u);
    }
    // Kept out of open_, since this test closes the handle itself and then closes it again on
    // purpose.
    HANDLE h = CreateFileA("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(h));  // file handles are not searches
    // Succeeds only if the refused FindClose left the file handle open.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));  // closed twice
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
