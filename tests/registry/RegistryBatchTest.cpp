// The hive is read once per process and kept: it must still follow what
// other processes write, and keys created without asking whether they are new
// reach the file in one write, never at the cost of the file.

#include "RegistryFixture.h"

#include "host/posix/advapi32/RegistryStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevtest {
namespace {

using std::string_literals::operator""s;
using zev::posix::HiveWriteStage;

std::string BatchKey(int i)
{
    return "Software\\Batch\\K" + std::to_string(i);
}

// Creates a key as the updater's detection does: without asking for the disposition.
LONG CreateQuietly(const std::string& name)
{
    HKEY key = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (r == ERROR_SUCCESS)
        RegCloseKey(key);
    return r;
}

int g_writesFd = -1;
void TellEachWrite(HiveWriteStage stage)
{
    char c = 'w';
    if (stage == HiveWriteStage::kReplaced && write(g_writesFd, &c, 1) != 1)
        _exit(6);
}

size_t ReadAllFrom(int fd)
{
    size_t total = 0;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        total += static_cast<size_t>(n);
    return total;
}

TEST_F(RegistryTest, QuietCreatesReachTheFileInOneWriteEach)
{
    int writes[2];
    ASSERT_EQ(pipe(writes), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(writes[0]);
        g_writesFd = writes[1];
        zev::posix::SetHiveWriteHookForTest(TellEachWrite);
        int failures = 0;
        for (int i = 0; i < 100; ++i)
            failures += CreateQuietly(BatchKey(i)) != ERROR_SUCCESS;
        // A key this process created is there for it at once.
        HKEY key = nullptr;
        failures += RegOpenKeyExA(HKEY_CURRENT_USER, BatchKey(42).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS;
        failures += Set(key, "v", REG_DWORD, Dword(42)) != ERROR_SUCCESS;  // writes the 100 keys with it
        RegCloseKey(key);
        for (int i = 100; i < 200; ++i)
            failures += CreateQuietly(BatchKey(i)) != ERROR_SUCCESS;
        std::exit(failures == 0 ? 0 : 1);  // the rest are written on the way out
    }
    close(writes[1]);
    size_t count = ReadAllFrom(writes[0]);
    close(writes[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(count, 2u) << "one write for the value, one at exit";
    for (int i = 0; i < 200; ++i) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, BatchKey(i).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << i;
        RegCloseKey(key);
    }
    EXPECT_EQ(QueryPath(BatchKey(42), "v").data, Dword(42));
}

// However the program ends by itself, its keys are in the file afterwards.
struct ProcessEnd {
    const char* label;
    void (*end)();
};

class QuietCreatesThenEnd : public RegistryTest, public ::testing::WithParamInterface<ProcessEnd> {};

TEST_P(QuietCreatesThenEnd, KeepsTheKeys)
{
    // A value that must go through the code page converters when the file is
    // written again at the end, after the thread's own converters are gone.
    const std::string kana = "\x83\x5c\x83\x74\x83\x67\0"s;
    HKEY kept = Create("Software\\Kana");
    ASSERT_EQ(Set(kept, "v", REG_SZ, kana), ERROR_SUCCESS);
    RegCloseKey(kept);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 10; ++i)
            if (CreateQuietly(BatchKey(i)) != ERROR_SUCCESS)
                _exit(1);
        GetParam().end();
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int i = 0; i < 10; ++i) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, BatchKey(i).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << i;
        RegCloseKey(key);
    }
    EXPECT_EQ(QueryPath("Software\\Kana", "v").data, kana);
}

INSTANTIATE_TEST_SUITE_P(Ends, QuietCreatesThenEnd,
                         ::testing::Values(ProcessEnd{"Exit", [] { std::exit(0); }},
                                           ProcessEnd{"ExitProcess", [] { ExitProcess(0); }}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, KilledWithQuietCreatesPendingLeavesTheFileAsItWas)
{
    HKEY kept = Create("Software\\Kept");
    ASSERT_EQ(Set(kept, "v", REG_SZ, "kept\0"s), ERROR_SUCCESS);
    RegCloseKey(kept);
    const std::string before = HiveText();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        for (int i = 0; i < 50; ++i)
            if (CreateQuietly(BatchKey(i)) != ERROR_SUCCESS)
                _exit(1);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(HiveText(), before);
    EXPECT_EQ(QueryPath("Software\\Kept", "v").data, "kept\0"s);
}

// What another process (or a person) does to the file between two calls of
// this one; this process must see it on its next call.
struct OutsideChange {
    const char* label;
    void (*change)(const std::string& hiveFile);
    LONG result;       // of reading Software\Seen "v" afterwards
    const char* data;  // its data when read
};

void InChild(void (*body)())
{
    pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

const OutsideChange kOutsideChanges[] = {
    {"ValueOfTheSameSize",
     [](const std::string&) {
         InChild([] {
             HKEY key = nullptr;
             RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Seen", 0, KEY_ALL_ACCESS, &key);
             RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 4);
         });
     },
     ERROR_SUCCESS, "new"},
    {"ValueDeleted",
     [](const std::string&) {
         InChild([] {
             HKEY key = nullptr;
             RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Seen", 0, KEY_ALL_ACCESS, &key);
             RegDeleteValueA(key, "v");
         });
     },
     ERROR_FILE_NOT_FOUND, ""},
    {"EditedInPlaceSameSize",
     [](const std::string& hiveFile) {
         // File times move in clock ticks; a person's edit comes later than one.
         usleep(20 * 1000);
         std::string text = ReadFile(hiveFile);
         size_t at = text.find("\"old\"");
         text.replace(at, 5, "\"odd\"");
         WriteFile(hiveFile, text);
     },
     ERROR_SUCCESS, "odd"},
    {"FileRemoved", [](const std::string& hiveFile) { unlink(hiveFile.c_str()); }, ERROR_FILE_NOT_FOUND, ""},
};

class OutsideWriter : public RegistryTest, public ::testing::WithParamInterface<OutsideChange> {};

TEST_P(OutsideWriter, IsSeenByTheNextCall)
{
    HKEY key = Create("Software\\Seen");
    ASSERT_EQ(Set(key, "v", REG_SZ, "old\0"s), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(QueryPath("Software\\Seen", "v").data, "old\0"s);  // now kept by this process

    GetParam().change(HiveFile());

    QueryResult q;
    q.result = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Seen", 0, KEY_READ, &key);
    if (q.result == ERROR_SUCCESS) {
        q = Query(key, "v");
        RegCloseKey(key);
    }
    EXPECT_EQ(q.result, GetParam().result);
    if (GetParam().result == ERROR_SUCCESS) {
        EXPECT_EQ(q.data, std::string(GetParam().data) + '\0');
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, OutsideWriter, ::testing::ValuesIn(kOutsideChanges),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zevtest
