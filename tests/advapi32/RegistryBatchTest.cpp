// The hive is read once per process and kept: it must still follow what
// other processes write. A key this process creates is in the file before the
// call returns, as it is in the registry on Windows, whether or not the
// caller asks if it is new, and however the process ends afterwards.

#include "RegistryFixture.h"

#include "host/posix/kernel32/Faults.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevtest {
namespace {

using std::string_literals::operator""s;
using zev::posix::WriteStage;

std::string BatchKey(int i)
{
    return "Software\\Batch\\K" + std::to_string(i);
}

std::string Header(const std::string& key)
{
    return "[HKEY_CURRENT_USER\\" + key + "]\n";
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

int g_writes = 0;
void CountWrites(WriteStage stage, const std::string& /*target*/)
{
    if (stage == WriteStage::kReplaced)
        ++g_writes;
}

TEST_F(RegistryTest, EachNewKeyIsInTheFileWhenTheCreateReturns)
{
    g_writes = 0;
    zev::posix::SetWriteStageHookForTest(CountWrites);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(CreateQuietly(BatchKey(i)), ERROR_SUCCESS) << i;
        ASSERT_NE(ReadFile(HiveFile()).find(Header(BatchKey(i))), std::string::npos) << i;
    }
    DWORD disposition = 0;
    HKEY deep = Create("Software\\Batch\\Deep\\Er\\Est", &disposition);
    RegCloseKey(deep);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_NE(HiveText().find(Header("Software\\Batch\\Deep\\Er\\Est")), std::string::npos);
    EXPECT_EQ(g_writes, 51) << "one write for each new key, with every missing level above it";

    // Keys that exist are opened without writing, in any case of their names.
    const std::string before = HiveText();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(CreateQuietly(i % 2 ? BatchKey(i) : "SOFTWARE\\batch\\k" + std::to_string(i)), ERROR_SUCCESS) << i;
    deep = Create("Software\\Batch\\Deep\\Er", &disposition);
    RegCloseKey(deep);
    zev::posix::SetWriteStageHookForTest(nullptr);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(g_writes, 51);
    EXPECT_EQ(HiveText(), before);
}

// However the process ends after creating keys, they are in the file.
struct ProcessEnd {
    const char* label;
    void (*end)();  // null: the process waits to be killed by `signal`
    int signal;
};

void PrintTo(const ProcessEnd& c, std::ostream* os)
{
    *os << c.label;
}

class QuietCreatesThenEnd : public RegistryTest, public ::testing::WithParamInterface<ProcessEnd> {};

TEST_P(QuietCreatesThenEnd, KeepsTheKeys)
{
    HKEY kept = Create("Software\\Kept");
    ASSERT_EQ(Set(kept, "v", REG_SZ, "kept\0"s), ERROR_SUCCESS);
    RegCloseKey(kept);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        for (int i = 0; i < 10; ++i)
            if (CreateQuietly(BatchKey(i)) != ERROR_SUCCESS)
                _exit(1);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1)
            _exit(2);
        if (GetParam().end)
            GetParam().end();
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child did not create its keys";
    close(ready[0]);
    if (GetParam().signal) {
        ASSERT_EQ(kill(child, GetParam().signal), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    bool endedAsMeant = GetParam().signal ? WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal
                                          : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(endedAsMeant) << status;

    std::string text = HiveText();
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(text.find(Header(BatchKey(i))), std::string::npos) << i;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, BatchKey(i).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << i;
        RegCloseKey(key);
    }
    EXPECT_EQ(QueryPath("Software\\Kept", "v").data, "kept\0"s);
}

INSTANTIATE_TEST_SUITE_P(Ends, QuietCreatesThenEnd,
                         ::testing::Values(ProcessEnd{"Exit", [] { std::exit(0); }, 0},
                                           ProcessEnd{"ExitProcess", [] { ExitProcess(0); }, 0},
                                           ProcessEnd{"Sigterm", nullptr, SIGTERM},
                                           ProcessEnd{"Sigkill", nullptr, SIGKILL}),
                         [](const auto& info) { return std::string(info.param.label); });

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
