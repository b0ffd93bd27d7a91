// A write that cannot be made (disk full, a folder that cannot be written, a
// name in the way): the call fails as on Windows, this process does not see
// the change either, stderr names the file and the error once, and user.reg
// stays byte for byte as it was.

#include "RegistryFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace zevtest {
namespace {

using std::string_literals::operator""s;

// Standard error into a file while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::string path) : path_(std::move(path))
    {
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { Take(); }

    // Ends the capture and returns what was written.
    std::string Take()
    {
        if (saved_ < 0)
            return text_;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        text_ = ReadFile(path_);
        unlink(path_.c_str());
        return text_;
    }

private:
    std::string path_;
    int saved_ = -1;
    std::string text_;
};

struct rlimit g_ownFileSize;

// One way for the write to fail, and the file and error stderr must name.
struct WriteBlock {
    const char* label;
    const char* file;  // below the prefix
    int error;
    void (*block)(const std::string& prefix);
    void (*unblock)(const std::string& prefix);
    bool blockedForRoot;  // permission bits do not stop root
};

const WriteBlock kBlocks[] = {
    // The temporary file cannot be made: its name is a folder.
    {"TempNameIsAFolder", "user.reg.tmp", EISDIR,
     [](const std::string& prefix) { mkdir((prefix + "/user.reg.tmp").c_str(), 0755); },
     [](const std::string& prefix) { rmdir((prefix + "/user.reg.tmp").c_str()); }, true},
    // The lock cannot be taken.
    {"LockNameIsAFolder", "user.reg.lock", EISDIR,
     [](const std::string& prefix) {
         unlink((prefix + "/user.reg.lock").c_str());
         mkdir((prefix + "/user.reg.lock").c_str(), 0755);
     },
     [](const std::string& prefix) { rmdir((prefix + "/user.reg.lock").c_str()); }, true},
    // The new file stops growing halfway, as on a full disk.
    {"FileSizeLimit", "user.reg.tmp", EFBIG,
     [](const std::string& prefix) {
         struct stat st;
         stat((prefix + "/user.reg").c_str(), &st);
         getrlimit(RLIMIT_FSIZE, &g_ownFileSize);
         struct rlimit limit = {static_cast<rlim_t>(st.st_size), g_ownFileSize.rlim_max};
         setrlimit(RLIMIT_FSIZE, &limit);
     },
     [](const std::string&) { setrlimit(RLIMIT_FSIZE, &g_ownFileSize); }, true},
    // The folder is read-only.
    {"ReadOnlyFolder", "user.reg.tmp", EACCES, [](const std::string& prefix) { chmod(prefix.c_str(), 0555); },
     [](const std::string& prefix) { chmod(prefix.c_str(), 0755); }, false},
};

void PrintTo(const WriteBlock& c, std::ostream* os)
{
    *os << c.label;
}

class BlockedWrite : public RegistryTest, public ::testing::WithParamInterface<WriteBlock> {
protected:
    void TearDown() override
    {
        if (blocked_)
            GetParam().unblock(prefix_);
        RegistryTest::TearDown();
    }

    void Block()
    {
        GetParam().block(prefix_);
        blocked_ = true;
    }
    void Unblock()
    {
        GetParam().unblock(prefix_);
        blocked_ = false;
    }

    bool blocked_ = false;
};

TEST_P(BlockedWrite, FailsTheCallSaysWhyOnceAndLeavesTheFile)
{
    if (!GetParam().blockedForRoot && geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    HKEY app = Create("Software\\Zev\\App");
    ASSERT_EQ(Set(app, "ExecuteProgram", REG_SZ, "C:\\Apps\\App\\app.exe\0"s), ERROR_SUCCESS);
    const std::string before = HiveText();
    const std::string capturePath = ::testing::TempDir() + "/zev-stderr-" + std::to_string(getpid());

    Block();
    StderrCapture capture(capturePath);
    // The detection's create of a missing key.
    HKEY made = reinterpret_cast<HKEY>(1);
    LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zev\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                   &made, nullptr);
    HKEY opened = nullptr;
    LONG openedAfter = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zev\\New", 0, KEY_READ, &opened);
    // A create that asks whether the key is new, and a value, fail the same way.
    DWORD disposition = 0;
    LONG asked = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zev\\New\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &made, &disposition);
    LONG set = Set(app, "Version", REG_DWORD, Dword(2));
    QueryResult setAfter = Query(app, "Version");
    QueryResult kept = Query(app, "ExecuteProgram");
    const std::string said = capture.Take();
    const bool tempLeft = Exists(prefix_ + "/user.reg.tmp");
    Unblock();

    EXPECT_EQ(created, ERROR_CANTWRITE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(openedAfter, ERROR_FILE_NOT_FOUND) << "the key that was not saved is not seen either";
    EXPECT_EQ(asked, ERROR_CANTWRITE);
    EXPECT_EQ(set, ERROR_CANTWRITE);
    EXPECT_EQ(setAfter.result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(kept.data, "C:\\Apps\\App\\app.exe\0"s);
    EXPECT_EQ(said, "zevupdate: " + prefix_ + "/" + GetParam().file + ": " + std::strerror(GetParam().error) +
                        "; the registry change is not saved, and user.reg is left as it was\n")
        << "one line for the same failure, however often it happens";
    EXPECT_EQ(HiveText(), before);
    if (std::string(GetParam().file) != "user.reg.tmp" || GetParam().error != EISDIR) {
        EXPECT_FALSE(tempLeft) << "a half-written temporary file is removed";
    }

    // Once the cause is gone, the same calls work.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zev\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    EXPECT_NE(HiveText().find("[HKEY_CURRENT_USER\\Software\\Zev\\New]\n"), std::string::npos);
    EXPECT_EQ(Set(app, "Version", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    EXPECT_EQ(QueryPath("Software\\Zev\\App", "Version").data, Dword(2));
    RegCloseKey(app);
}

INSTANTIATE_TEST_SUITE_P(Causes, BlockedWrite, ::testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zevtest
