// A writer killed in the middle of a write, and several writers at once:
// no key may be lost or damaged.

#include "RegistryFixture.h"

#include "host/posix/kernel32/Faults.h"
#include "support/StoppedWriter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zevtest {
namespace {

using std::string_literals::operator""s;
using zev::posix::WriteStage;

// Checks that registry writes survive a killed writer and competing writers. The crash cases stop
// a writer at one stage of its write, read the hive, kill the writer and read again. The race case
// uses the write stage hook and the g_ globals to hold a rival thread behind the lock, then
// compares what both creates report. The last case forks processes that write separate keys at
// once, and the parent checks the result. KeepKey and KeepValue derive names and data from one
// index, so that setup and check agree.
std::string KeepKey(int i)
{
    return "Software\\Keep\\K" + std::to_string(i);
}
// The closing NUL is part of the stored data: index 7 gives "value 7" plus NUL, eight bytes, and
// the check compares all eight.
std::string KeepValue(int i)
{
    return "value " + std::to_string(i) + '\0';
}

struct CrashCase {
    const char* label;
    WriteStage stage;
};

class CrashedWriter : public RegistryTest, public ::testing::WithParamInterface<CrashCase> {
protected:
    static constexpr int kKeys = 20;

    void SetUp() override
    {
        RegistryTest::SetUp();
        for (int i = 0; i < kKeys; ++i) {
            HKEY key = Create(KeepKey(i));
            ASSERT_EQ(Set(key, "v", REG_SZ, KeepValue(i)), ERROR_SUCCESS);
            RegCloseKey(key);
        }
    }

    void ExpectEveryKeyKept()
    {
        for (int i = 0; i < kKeys; ++i) {
            QueryResult q = QueryPath(KeepKey(i), "v");
            EXPECT_EQ(q.result, ERROR_SUCCESS) << i;
            EXPECT_EQ(q.data, KeepValue(i)) << i;
        }
        // Key 0 was opened in the loop above, so this code means the value is missing; a missing
        // key would give the same code.
        EXPECT_EQ(QueryPath(KeepKey(0), "Big").result, ERROR_FILE_NOT_FOUND);
    }
};

TEST_P(CrashedWriter, LeavesEveryOtherKeyIntact)
{
    pid_t child = StartStoppedWriter(GetParam().stage, [] {
        // A large value, so that half the new file is a real torn write.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, KeepKey(0).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            _exit(2);
        std::string big(64 * 1024, '\x5A');
        Set(key, "Big", REG_BINARY, big);
    });
    ASSERT_GT(child, 0);

    // While the writer holds the lock, readers still see the whole old hive.
    ExpectEveryKeyKept();

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // kill also succeeds on a child that has ended but is not yet reaped, so it takes the wait
    // status to prove that the writer had not ended by itself.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    ExpectEveryKeyKept();
    // The dead writer's lock is gone and its leftovers do not get in the way.
    HKEY key = Create(KeepKey(1));
    EXPECT_EQ(Set(key, "after", REG_DWORD, Dword(9)), ERROR_SUCCESS);
    RegCloseKey(key);
    ExpectEveryKeyKept();
    EXPECT_EQ(QueryPath(KeepKey(1), "after").data, Dword(9));
}

INSTANTIATE_TEST_SUITE_P(Stages, CrashedWriter,
                         ::testing::Values(CrashCase{"HoldingLock", WriteStage::kLocked},
                                           CrashCase{"TempHalfWritten", WriteStage::kHalfWritten},
                                           CrashCase{"TempWrittenNotRenamed", WriteStage::kWritten}),
                         [](const auto& info) { return std::string(info.param.label); });

// True once some thread of this process waits for a registry write lock.
bool LockWaiterSeen()
{
    // A waiting request is marked with an arrow in /proc/locks. The space after the process number
    // keeps 12 from matching 123.
    std::string waiting = "-> FLOCK  ADVISORY  WRITE " + std::to_string(getpid()) + " ";
    for (int i = 0; i < 500; ++i) {
        if (ReadFile("/proc/locks").find(waiting) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::atomic<bool> g_raceStarted{false};
std::thread g_rival;
DWORD g_rivalDisposition = 0;
// Plain variables are enough here and for the disposition: the rival writes them, and the test
// reads them after join.
LONG g_rivalResult = -1;
std::atomic<bool> g_rivalWaited{false};

// While this writer holds the lock, a rival that has just seen the key
// missing queues up behind it to create the same key.
void StartRival(WriteStage stage, const std::string& /*target*/)
{
    // The hook is global, so a later write can reach it too. exchange returns the old value, so
    // the first locked write alone starts a rival; assigning to g_rival while it is still joinable
    // would end the process.
    if (stage != WriteStage::kLocked || g_raceStarted.exchange(true))
        return;
    g_rival = std::thread([] {
        HKEY key = nullptr;
        g_rivalResult = RegCreateKeyExA(HKEY_CURRENT_USER, "software\\SAME", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &key, &g_rivalDisposition);
        if (g_rivalResult == ERROR_SUCCESS)
            RegCloseKey(key);
    });
    // Waiting inside the hook keeps the first writer from going on until the rival is queued.
    g_rivalWaited = LockWaiterSeen();
}

TEST_F(RegistryTest, SimultaneousCreatesReportOneNewKey)
{
    g_raceStarted = false;
    g_rivalWaited = false;
    g_rivalResult = -1;
    g_rivalDisposition = 0;
    zev::posix::SetWriteStageHookForTest(StartRival);
    DWORD disposition = 0;
    HKEY key = Create("Software\\Same", &disposition);
    zev::posix::SetWriteStageHookForTest(nullptr);
    g_rival.join();
    RegCloseKey(key);

    ASSERT_TRUE(g_rivalWaited) << "the rival never waited for the lock";
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(g_rivalResult, ERROR_SUCCESS);
    EXPECT_EQ(g_rivalDisposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // The rival asked for software\SAME, yet one key remains, in the spelling of the first create.
    EXPECT_EQ(HiveText(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Same]\n\n");
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 3;
    constexpr int kKeys = 100;
    auto keyName = [](int p, int k) { return "Software\\Race\\P" + std::to_string(p) + "\\K" + std::to_string(k); };

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child closes its own write end first; otherwise its read would never see the
            // end of the pipe. The parent closes the last write end after all forks, which
            // releases the children together.
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0)
                _exit(5);  // everyone starts when the pipe closes
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                HKEY key = nullptr;
                DWORD disposition = 0;
                if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName(p, k).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &key, &disposition) != ERROR_SUCCESS ||
                    disposition != REG_CREATED_NEW_KEY) {
                    ++failures;
                    continue;
                }
                // The number is unique while k stays below 1000: process 2, key 99 stores 2099.
                if (Set(key, "Owner", REG_DWORD, Dword(p * 1000 + k)) != ERROR_SUCCESS)
                    ++failures;
                RegCloseKey(key);
            }
            // _exit keeps the child from returning into the test runner and running the rest of
            // the suite.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    int found = 0;
    for (int p = 0; p < kProcesses; ++p) {
        for (int k = 0; k < kKeys; ++k) {
            QueryResult q = QueryPath(keyName(p, k), "Owner");
            EXPECT_EQ(q.result, ERROR_SUCCESS) << keyName(p, k);
            if (q.result == ERROR_SUCCESS && q.data == Dword(p * 1000 + k))
                ++found;
        }
    }
    EXPECT_EQ(found, kProcesses * kKeys);
}

}  // namespace
}  // namespace zevtest
