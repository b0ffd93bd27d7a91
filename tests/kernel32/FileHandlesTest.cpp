// CreateFileA and its handles where the Linux host makes its own choices: a
// read-only file even for root, and values that were never handles (on
// Windows INVALID_HANDLE_VALUE is the process's own pseudo-handle). The
// documented behaviour of handles is checked by the conformance suite.
#include <sys/stat.h>

#include <vector>

#include "PosixTestSupport.h"
#include "host/winapi.h"

namespace {

using zevtest::ReadFile;
using zevtest::WriteFile;

class FileHandlesTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        WriteFile(Linux("readme.txt"), "hello");
    }

    void TearDown() override
    {
        for (HANDLE h : open_)
            CloseHandle(h);
        PrefixTest::TearDown();
    }

    HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING)
    {
        HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            open_.push_back(h);
        return h;
    }

    std::vector<HANDLE> open_;
};

TEST_F(FileHandlesTest, ReadOnlyFileOpensForReadingOnlyEvenForRoot)
{
    ASSERT_EQ(chmod(Linux("readme.txt").c_str(), 0444), 0);
    EXPECT_NE(Open("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open("C:\\readme.txt", GENERIC_WRITE, FILE_SHARE_READ, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadFile(Linux("readme.txt")), "hello");
}

TEST_F(FileHandlesTest, BadHandles)
{
    int local = 0;
    for (HANDLE h : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&local)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        DWORD n = 1;
        char c;
        EXPECT_FALSE(::ReadFile(h, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(n, 0u);
    }
    HANDLE h = CreateFileA("C:\\readme.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(h));  // file handles are not searches
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));  // closed twice
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
