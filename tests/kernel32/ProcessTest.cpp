// Process services as the Linux host provides them: the module's path in
// Windows form, the one module, exit, code page and time. The documented
// rules (a short buffer, the last error per thread) are conformance cases.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Process.h"
#include "host/winapi.h"

namespace {

std::string OwnLinuxPath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

TEST(ProcessTest, ModuleFileNameIsTheExecutableInWindowsForm)
{
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, 1023);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(strlen(path), n);
    // Outside the prefix, so on drive Z: with backslashes.
    std::string expected = "Z:" + OwnLinuxPath();
    for (char& c : expected)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(std::string(path), expected);
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path), n);
}

TEST(ProcessTest, OnlyTheProgramIsAModule)
{
    char buffer[64];
    EXPECT_EQ(GetModuleHandleA("shell32.dll"), nullptr);
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&other), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), 126u);  // ERROR_MOD_NOT_FOUND
}

void ExitFromAtexit()
{
    _exit(99);
}

TEST(ProcessDeathTest, ExitProcessEndsAtOnceButKeepsBufferedOutput)
{
    EXPECT_EXIT(
        {
            setvbuf(stderr, nullptr, _IOFBF, 4096);
            fputs("buffered text", stderr);
            atexit(ExitFromAtexit);  // would change the exit code if it ran
            ExitProcess(3);
        },
        ::testing::ExitedWithCode(3), "buffered text");
}

TEST(ProcessTest, CodePageAndTime)
{
    EXPECT_EQ(GetACP(), 932u);
    DWORD before = GetTickCount();
    Sleep(30);
    DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace

namespace {

class ProcessPrefixTest : public zevtest::PrefixTest {
protected:
    void TearDown() override
    {
        zev::posix::OverrideExecutablePath("");
        PrefixTest::TearDown();
    }
};

TEST_F(ProcessPrefixTest, TestsCanPlaceTheProgramInTheirPrefix)
{
    MakeDirs(Linux("Updater"));
    zev::posix::OverrideExecutablePath(Linux("Updater/zevupdate.exe"));
    char path[1024];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, 1023), 24u);
    EXPECT_STREQ(path, "C:\\Updater\\zevupdate.exe");
    zev::posix::OverrideExecutablePath("");
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, 1023), ("Z:" + OwnLinuxPath()).size());
}

}  // namespace
