// A file call of the update's steps that fails leaves its reason for the
// person running the program: the path, what failed, the system's text and
// the Win32 error's name. Failures that are no failure of a step say nothing.
#include <sys/stat.h>

#include <functional>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/FailedCalls.h"
#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"

namespace {

class FailedCallsTest : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        zevtest::WriteFile(Linux("a.txt"), "a");
        MakeDirs(Linux("dir"));
        zev::posix::ForgetFailedCalls();
    }
    void TearDown() override
    {
        zev::posix::ClearFaults();
        zev::posix::ForgetFailedCalls();
        PrefixTest::TearDown();
    }
};

struct FailingCall {
    const char* name;
    const char* fault;  // the call armed to fail with `error`; none for a real failure
    DWORD error;
    std::function<BOOL()> call;
    const char* said;  // the note in full; empty when none is to be left
};

TEST_F(FailedCallsTest, EachFailureLeavesItsReason)
{
    const FailingCall calls[] = {
        {"a folder without its parent", nullptr, 0, [] { return CreateDirectoryA("C:\\none\\deep", NULL); },
         "C:\\none\\deep: the folder cannot be created: No such file or directory (ERROR_PATH_NOT_FOUND)"},
        {"a disk that is full", "CopyFileA", 112, [] { return CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE); },
         "C:\\b.txt: cannot be copied from C:\\a.txt: There is not enough space on the disk (ERROR_DISK_FULL)"},
        {"a file another program holds", "DeleteFileA", ERROR_SHARING_VIOLATION,
         [] { return DeleteFileA("C:\\a.txt"); },
         "C:\\a.txt: cannot be deleted: The process cannot access the file because it is being used by another "
         "process (ERROR_SHARING_VIOLATION)"},
        {"a folder where a file is deleted", nullptr, 0, [] { return DeleteFileA("C:\\dir"); },
         "C:\\dir: cannot be deleted: Access is denied (ERROR_ACCESS_DENIED)"},
        {"a folder that is there", nullptr, 0, [] { return CreateDirectoryA("C:\\dir", NULL); }, ""},
    };
    for (const FailingCall& failing : calls) {
        SCOPED_TRACE(failing.name);
        zev::posix::ForgetFailedCalls();
        if (failing.fault != nullptr)
            zev::posix::InjectFault(failing.fault, failing.error);
        EXPECT_FALSE(failing.call());
        EXPECT_EQ(zev::posix::LastFailedCall(), failing.said);
    }
}

TEST_F(FailedCallsTest, ASucceedingCallLeavesNone)
{
    EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
    EXPECT_TRUE(DeleteFileA("C:\\b.txt"));
    EXPECT_TRUE(CreateDirectoryA("C:\\new", NULL));
    EXPECT_EQ(zev::posix::LastFailedCall(), "");
}

}  // namespace
