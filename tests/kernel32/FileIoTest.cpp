// The file layer under the copy, the registry and the shortcut writer: a
// descriptor is closed once, a read or write cut short by a signal goes on,
// and a file replaced whole is the old one or the new one, never litter.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Faults.h"
#include "host/posix/kernel32/FileIo.h"

namespace {

using zev::posix::ReplaceFailure;
using zev::posix::ReplaceOptions;
using zev::posix::UniqueFd;
using zev::posix::WriteStage;
using zevtest::ReadFile;
using zevtest::WriteFile;

bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhereverItIsMoved)
{
    int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        UniqueFd first(raw);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());
        UniqueFd third;
        third = std::move(second);
        EXPECT_EQ(third.get(), raw);
        first.reset();
        second.reset();
        EXPECT_TRUE(IsOpen(raw)) << "a moved-from owner closed it";
        EXPECT_TRUE(third.Close());
        EXPECT_FALSE(IsOpen(raw));
        raw = open("/dev/null", O_RDONLY | O_CLOEXEC);  // likely the same number again
        ASSERT_GE(raw, 0);
    }
    EXPECT_TRUE(IsOpen(raw)) << "an owner closed what it no longer held";
    UniqueFd owner(raw);
    EXPECT_EQ(owner.release(), raw);
    owner.reset();
    EXPECT_TRUE(IsOpen(raw)) << "a released descriptor was closed";
    close(raw);
}

// A signal whose handler does not restart calls, as a face's may not.
void Nothing(int)
{}

// Sends the signal to `thread` a few times while it waits in a read or a
// write, then lets it go on by `release`.
void InterruptThenRelease(pthread_t thread, const std::function<void()>& release)
{
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pthread_kill(thread, SIGUSR1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release();
}

TEST(FileIo, ReadsAndWritesGoOnAfterASignal)
{
    struct sigaction action = {}, old;
    action.sa_handler = Nothing;  // no SA_RESTART: the blocked call fails with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);

    // A read waiting for data that comes only after the signals.
    char got[8] = {};
    size_t done = 0;
    std::atomic<bool> readOk{false};
    std::thread reader([&] { readOk = zev::posix::ReadUpTo(fds[0], got, sizeof got, &done); });
    InterruptThenRelease(reader.native_handle(), [&] { EXPECT_TRUE(zev::posix::WriteAll(fds[1], "12345678")); });
    reader.join();
    EXPECT_TRUE(readOk);
    EXPECT_EQ(std::string(got, done), "12345678");

    // A write into a full pipe, waiting for room that comes after the signals.
    const std::string big(1 << 20, 'w');
    std::atomic<bool> writeOk{false};
    std::thread writer([&] { writeOk = zev::posix::WriteAll(fds[1], big); });
    std::string all;
    InterruptThenRelease(writer.native_handle(), [&] {
        // Until the writer has stopped writing (for a second).
        char buffer[65536];
        struct pollfd in = {fds[0], POLLIN, 0};
        while (all.size() < big.size() && poll(&in, 1, 1000) == 1) {
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            all.append(buffer, static_cast<size_t>(n));
        }
    });
    writer.join();
    EXPECT_TRUE(writeOk);
    EXPECT_EQ(all.size(), big.size());

    close(fds[0]);
    close(fds[1]);
    sigaction(SIGUSR1, &old, nullptr);
}

std::vector<std::pair<WriteStage, std::string>> g_stages;
void NoteStage(WriteStage stage, const std::string& target)
{
    g_stages.emplace_back(stage, target);
}

class ReplaceFileWhole : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("Dir"));
        g_stages.clear();
        zev::posix::SetWriteStageHookForTest(NoteStage);
    }
    void TearDown() override
    {
        zev::posix::SetWriteStageHookForTest(nullptr);
        PrefixTest::TearDown();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Linux("Dir")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    mode_t Mode(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(ReplaceFileWhole, PutsTheNewFileInPlaceWithItsPermissionsAndLeavesNothingElse)
{
    struct Case {
        const char* label;
        const char* tempName;
        mode_t mode;
        bool keepMode;
        mode_t oldMode;   // 0: no old file
        mode_t expected;  // the new file's permissions
    } const cases[] = {
        {"fixed temporary name, keeps the old file's mode", "f.tmp", 0666, true, 0640, 0640},
        {"unique temporary name, mode as given", ".f-XXXXXX", 0644, false, 0600, 0644},
        {"unique temporary name, new file", ".f-XXXXXX", 0604, false, 0, 0604},
    };
    const std::string target = Linux("Dir/f");
    for (const Case& c : cases) {
        std::filesystem::remove(target);
        if (c.oldMode) {
            WriteFile(target, "old");
            chmod(target.c_str(), c.oldMode);
        }
        g_stages.clear();
        ReplaceOptions options;
        options.tempName = c.tempName;
        options.mode = c.mode;
        options.keepMode = c.keepMode;
        ReplaceFailure failure;
        ASSERT_TRUE(zev::posix::ReplaceFileWhole(target, "new contents", options, &failure))
            << c.label << ": " << failure.file << " " << failure.error;
        EXPECT_EQ(ReadFile(target), "new contents") << c.label;
        EXPECT_EQ(Mode(target), c.expected) << c.label;
        EXPECT_EQ(Names(), std::vector<std::string>{"f"}) << c.label;
        const std::vector<std::pair<WriteStage, std::string>> stages = {{WriteStage::kTempCreated, target},
                                                                        {WriteStage::kHalfWritten, target},
                                                                        {WriteStage::kWritten, target},
                                                                        {WriteStage::kReplaced, target}};
        EXPECT_EQ(g_stages, stages) << c.label;
    }
}

TEST_F(ReplaceFileWhole, AFailureLeavesTheOldFileAndNoTemporaryFile)
{
    // A folder in the target's place: everything works but the rename.
    MakeDirs(Linux("Dir/f"));
    WriteFile(Linux("Dir/f/inside"), "kept");
    ReplaceOptions options;
    options.tempName = "f.tmp";
    ReplaceFailure failure;
    EXPECT_FALSE(zev::posix::ReplaceFileWhole(Linux("Dir/f"), "new", options, &failure));
    EXPECT_EQ(failure.file, Linux("Dir/f"));
    EXPECT_EQ(failure.error, EISDIR);
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
    EXPECT_EQ(ReadFile(Linux("Dir/f/inside")), "kept");

    // No folder to write the temporary file in: the failure names that file.
    options.tempName = ".g-XXXXXX";
    EXPECT_FALSE(zev::posix::ReplaceFileWhole(Linux("Missing/g"), "new", options, &failure));
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_EQ(failure.file.rfind(Linux("Missing/.g-"), 0), 0u) << failure.file;
}

}  // namespace
