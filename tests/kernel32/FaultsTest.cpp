// Fault injection: an armed call fails with the given error, does nothing,
// and works again once its failures are used up.
#include <functional>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"

namespace {

using zevtest::Exists;
using zevtest::ReadFile;

// Makes the host's file, module and text conversion calls fail on demand and checks both the
// failure and the recovery. InjectFault arms a call by its name, the next call of that name spends
// the fault, and GetLastError must then give the armed code. The fixture lays out two text files
// and an empty folder for the calls to work on. Armed faults live outside the fixture, so its
// TearDown clears them before the next test.
constexpr DWORD kInjected = ERROR_WRITE_FAULT;

class FaultsTest : public zevtest::PrefixTest {
protected:
    // Two files match *.txt, so a search has a second result for FindNextFileA to return; the
    // empty folder is there for RemoveDirectoryA to remove.
    void SetUp() override
    {
        PrefixTest::SetUp();
        zevtest::WriteFile(Linux("a.txt"), "a");
        zevtest::WriteFile(Linux("b.txt"), "b");
        MakeDirs(Linux("empty"));
    }
    void TearDown() override
    {
        zev::posix::ClearFaults();
        PrefixTest::TearDown();
    }
};

// Each call with what it does; the check says whether it succeeded.
struct ArmedCall {
    const char* api;
    // Must leave the last error of the call under test in place when it returns false, as the loop
    // reads it afterwards.
    std::function<bool()> call;
};

TEST_F(FaultsTest, EveryCallCanBeMadeToFail)
{
    WIN32_FIND_DATAA data;
    char buffer[64];
    WCHAR wide[64];
    const ArmedCall calls[] = {
        {"FindFirstFileA",
         [&] {
             HANDLE h = FindFirstFileA("C:\\*.txt", &data);
             if (h == INVALID_HANDLE_VALUE)
                 return false;
             FindClose(h);
             return true;
         }},
        {"FindNextFileA",
         [&] {
             HANDLE h = FindFirstFileA("C:\\*.txt", &data);
             // FindClose follows without the error being saved, so the row counts on a successful
             // FindClose leaving the last error alone.
             BOOL ok = FindNextFileA(h, &data);
             FindClose(h);
             return ok == TRUE;
         }},
        {"FindClose",
         [&] {
             HANDLE h = FindFirstFileA("C:\\*.txt", &data);
             if (FindClose(h))
                 return true;
             DWORD error = GetLastError();
             // The failed close left the search open. With the faults cleared the second FindClose
             // really closes it, and the injected error is put back for the loop to read.
             zev::posix::ClearFaults();
             FindClose(h);
             SetLastError(error);
             return false;
         }},
        {"GetFileAttributesA", [] { return GetFileAttributesA("C:\\a.txt") != INVALID_FILE_ATTRIBUTES; }},
        {"SetFileAttributesA", [] { return SetFileAttributesA("C:\\a.txt", FILE_ATTRIBUTE_NORMAL) == TRUE; }},
        {"CreateDirectoryA", [] { return CreateDirectoryA("C:\\made", nullptr) == TRUE; }},
        {"RemoveDirectoryA", [] { return RemoveDirectoryA("C:\\empty") == TRUE; }},
        {"CreateFileA",
         [] {
             HANDLE h = CreateFileA("C:\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
             if (h == INVALID_HANDLE_VALUE)
                 return false;
             CloseHandle(h);
             return true;
         }},
        {"ReadFile",
         [&] {
             HANDLE h = CreateFileA("C:\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
             DWORD n;
             // The global scope is named because the using declaration above makes a plain
             // ReadFile mean the test helper.
             BOOL ok = ::ReadFile(h, buffer, 1, &n, nullptr);
             // Kept across CloseHandle, which may set an error of its own.
             DWORD error = GetLastError();
             CloseHandle(h);
             SetLastError(error);
             return ok == TRUE;
         }},
        {"WriteFile",
         [] {
             // CREATE_ALWAYS lets the row run twice, whether or not w.txt is there already.
             HANDLE h = CreateFileA("C:\\w.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
             DWORD n;
             BOOL ok = ::WriteFile(h, "x", 1, &n, nullptr);
             DWORD error = GetLastError();
             CloseHandle(h);
             SetLastError(error);
             return ok == TRUE;
         }},
        {"GetModuleFileNameA", [&] { return GetModuleFileNameA(nullptr, buffer, sizeof buffer) != 0; }},
        {"GetModuleHandleA", [] { return GetModuleHandleA(nullptr) != nullptr; }},
        {"MultiByteToWideChar", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 64) != 0; }},
        {"WideCharToMultiByte",
         [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -1, buffer, 64, nullptr, nullptr) != 0; }},
        // Last, as they change the files the others use.
        {"CopyFileA", [] { return CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE) == TRUE; }},
        {"DeleteFileA", [] { return DeleteFileA("C:\\a.txt") == TRUE; }},
    };
    for (const ArmedCall& c : calls) {
        zev::posix::InjectFault(c.api, kInjected);
        // The row before may have left the same code behind, which would pass for this row's
        // error.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.api;
        EXPECT_EQ(GetLastError(), kInjected) << c.api;
        // Works only if the failed call did nothing: a folder already made, or a file already
        // deleted, would make this second call fail.
        EXPECT_TRUE(c.call()) << c.api << " still fails after its one fault";
    }
}

TEST_F(FaultsTest, FailedCallsChangeNothing)
{
    zev::posix::InjectFault("DeleteFileA", kInjected);
    zev::posix::InjectFault("CopyFileA", kInjected);
    zev::posix::InjectFault("CreateDirectoryA", kInjected);
    EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
    EXPECT_FALSE(CreateDirectoryA("C:\\made", nullptr));
    EXPECT_TRUE(Exists(Linux("a.txt")));
    EXPECT_EQ(ReadFile(Linux("b.txt")), "b");
    EXPECT_FALSE(Exists(Linux("made")));
}

TEST_F(FaultsTest, CountAndSkip)
{
    // The third and fourth deletes fail: a wildcard delete that stops half way.
    zevtest::WriteFile(Linux("c.txt"), "c");
    zevtest::WriteFile(Linux("d.txt"), "d");
    // Five deletes in all: a.txt and b.txt pass, c.txt fails twice, and the fifth call finds the
    // faults used up.
    zev::posix::InjectFault("DeleteFileA", ERROR_SHARING_VIOLATION, 2, 2);
    EXPECT_TRUE(DeleteFileA("C:\\a.txt"));
    EXPECT_TRUE(DeleteFileA("C:\\b.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\c.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA("C:\\c.txt"));
    EXPECT_TRUE(DeleteFileA("C:\\c.txt"));
    // Other calls are not touched, and a cleared fault never fires.
    zev::posix::InjectFault("DeleteFileA", kInjected);
    EXPECT_NE(GetFileAttributesA("C:\\d.txt"), INVALID_FILE_ATTRIBUTES);
    zev::posix::ClearFaults();
    EXPECT_TRUE(DeleteFileA("C:\\d.txt"));
}

}  // namespace
