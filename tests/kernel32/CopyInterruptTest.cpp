// A copy cut short: by a signal at each stage of a real copy of a big file,
// by SIGKILL at random moments of many copies, or by the file size limit.
// The old file always survives; the temporary file goes with the process
// when a signal lets it clean up, and otherwise with the next copy into its
// folder. A copy onto a new name, written to an unnamed file, leaves no file
// of that name when it is cut short, and nothing else either.
#include <signal.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "PosixTestSupport.h"
#include "host/winapi.h"
#include "support/StoppedWriter.h"

namespace {

using zev::posix::WriteStage;
using zevtest::ReadFile;
using zevtest::WriteFile;

const std::string kBig(3 * 1024 * 1024 + 17, 'N');

// Stands for a terminal face's own handler: it restores the terminal and ends.
int g_restoredFd = -1;
void FaceRestores(int)
{
    char c = 'R';
    if (write(g_restoredFd, &c, 1) != 1)
        _exit(5);
    _exit(7);
}

class CopyInterrupt : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        MakeDirs(Linux("App"));
        WriteFile(Linux("App/big.dll"), "old");
        WriteFile(Linux("big.dll"), kBig);
        WriteFile(Linux("small.dll"), "small");
    }

    std::vector<std::string> Temps()
    {
        std::vector<std::string> temps;
        for (const auto& e : std::filesystem::directory_iterator(Linux("App"))) {
            std::string name = e.path().filename().string();
            if (name.rfind(".zevcopy.", 0) == 0)
                temps.push_back(name);
        }
        return temps;
    }

    // Starts a child copying big.dll onto `target` (by default over
    // App\big.dll) that stops at `stage`; with `faceHandler`, the child
    // first installs a SIGTERM handler of its own.
    pid_t StartStoppedCopy(WriteStage stage, bool faceHandler, int* restored, const char* target = "C:\\App\\big.dll")
    {
        int restoredPipe[2];
        if (pipe(restoredPipe) != 0)
            return -1;
        pid_t child = zevtest::StartStoppedWriter(stage, [&] {
            close(restoredPipe[0]);
            if (faceHandler) {
                g_restoredFd = restoredPipe[1];
                signal(SIGTERM, FaceRestores);
            }
            CopyFileA("C:\\big.dll", target, FALSE);
        });
        close(restoredPipe[1]);
        *restored = restoredPipe[0];
        return child;
    }
};

struct InterruptCase {
    const char* label;
    int signal;
    WriteStage stage;
    bool faceHandler;  // the program has a handler of its own (a terminal face)
    int exitCode;      // -1: ended by the signal itself
};

class CopyInterruptAt : public CopyInterrupt, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(CopyInterruptAt, RemovesTheTempAndKeepsTheOldFile)
{
    const InterruptCase& c = GetParam();
    int restored = -1;
    pid_t child = StartStoppedCopy(c.stage, c.faceHandler, &restored);
    ASSERT_GT(child, 0);
    ASSERT_EQ(Temps().size(), 1u) << "the copy is under way";

    ASSERT_EQ(kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.exitCode < 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
        char r = 0;
        EXPECT_EQ(read(restored, &r, 1), 1) << "the face's handler ran";
    }
    close(restored);

    EXPECT_EQ(ReadFile(Linux("App/big.dll")), "old");
    EXPECT_TRUE(Temps().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CopyInterruptAt,
    ::testing::Values(InterruptCase{"TermBeforeData", SIGTERM, WriteStage::kTempCreated, false, -1},
                      InterruptCase{"TermHalfWay", SIGTERM, WriteStage::kHalfWritten, false, -1},
                      InterruptCase{"TermBeforeRename", SIGTERM, WriteStage::kWritten, false, -1},
                      InterruptCase{"HupHalfWay", SIGHUP, WriteStage::kHalfWritten, false, -1},
                      InterruptCase{"IntHalfWay", SIGINT, WriteStage::kHalfWritten, false, -1},
                      InterruptCase{"TermWithFaceHandler", SIGTERM, WriteStage::kHalfWritten, true, 7},
                      InterruptCase{"HupRestoresTheFaceToo", SIGHUP, WriteStage::kHalfWritten, true, 7}),
    [](const auto& info) { return std::string(info.param.label); });

// The same signals during a copy onto a name that does not exist yet.
class NewNameCopyInterruptAt : public CopyInterruptAt {};

TEST_P(NewNameCopyInterruptAt, LeavesNoFileOfThatName)
{
    const InterruptCase& c = GetParam();
    int restored = -1;
    pid_t child = StartStoppedCopy(c.stage, c.faceHandler, &restored, "C:\\App\\fresh.dll");
    ASSERT_GT(child, 0);
    EXPECT_FALSE(std::filesystem::exists(Linux("App/fresh.dll"))) << "the name comes only with the whole file";
    EXPECT_TRUE(Temps().empty()) << "an unnamed file has no name to leave behind";

    ASSERT_EQ(kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.exitCode < 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
    }
    close(restored);

    EXPECT_FALSE(std::filesystem::exists(Linux("App/fresh.dll")));
    EXPECT_TRUE(Temps().empty());
    EXPECT_EQ(ReadFile(Linux("App/big.dll")), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, NewNameCopyInterruptAt,
    ::testing::Values(InterruptCase{"TermBeforeData", SIGTERM, WriteStage::kTempCreated, false, -1},
                      InterruptCase{"TermHalfWay", SIGTERM, WriteStage::kHalfWritten, false, -1},
                      InterruptCase{"TermWhenCopied", SIGTERM, WriteStage::kWritten, false, -1},
                      InterruptCase{"IntHalfWay", SIGINT, WriteStage::kHalfWritten, false, -1},
                      InterruptCase{"TermWithFaceHandler", SIGTERM, WriteStage::kHalfWritten, true, 7}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CopyInterrupt, SigkillAtAnyStageLeavesNoPartOfANewFile)
{
    for (WriteStage stage : {WriteStage::kTempCreated, WriteStage::kHalfWritten, WriteStage::kWritten}) {
        int restored = -1;
        pid_t child = StartStoppedCopy(stage, false, &restored, "C:\\App\\fresh.dll");
        ASSERT_GT(child, 0);
        close(restored);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        waitpid(child, nullptr, 0);
        EXPECT_FALSE(std::filesystem::exists(Linux("App/fresh.dll"))) << static_cast<int>(stage);
        EXPECT_TRUE(Temps().empty()) << static_cast<int>(stage);
    }
}

// True when the file holds exactly `expected`; read in pieces, so that
// checking many large files stays quick in a sanitizer build too.
bool Holds(const std::string& path, std::string_view expected)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<char> buffer(64 * 1024);
    size_t at = 0;
    bool same = true;
    while (same) {
        size_t n = fread(buffer.data(), 1, buffer.size(), f);
        if (n == 0)
            break;
        same = at + n <= expected.size() && memcmp(buffer.data(), expected.data() + at, n) == 0;
        at += n;
    }
    fclose(f);
    return same && at == expected.size();
}

// SIGKILL at random moments of a child copying many files, into one folder
// after another, most onto new names and some over old files: whenever it
// dies, every destination holds its old contents, all of the new ones, or
// (a new name) nothing.
TEST_F(CopyInterrupt, SigkillAtRandomMomentsLeavesOldNewOrNothing)
{
    constexpr int kFiles = 24, kFolders = 6;
    std::vector<std::string> contents;
    MakeDirs(Linux("Src"));
    for (int i = 0; i < kFiles; ++i) {
        // Sizes from 4 KiB to 2 MiB and a little: several kernel copies each.
        std::string data((4096u << (i % 10)) + static_cast<size_t>(i), static_cast<char>('a' + i));
        data[data.size() / 2] = '#';
        contents.push_back(data);
        WriteFile(Linux("Src/f" + std::to_string(i) + ".dat"), data);
    }
    auto name = [](int i) { return "f" + std::to_string(i) + ".dat"; };
    // A child that copies all files into Dst\0 (where some old ones are),
    // then into the new folders Dst\1, Dst\2, ...
    auto startCopy = [&](int folders) {
        std::filesystem::remove_all(Linux("Dst"));
        MakeDirs(Linux("Dst/0"));
        for (int i = 0; i < kFiles; i += 4)
            WriteFile(Linux("Dst/0/" + name(i)), "old");
        pid_t child = fork();
        if (child == 0) {
            for (int k = 0; k < folders; ++k) {
                std::string folder = "C:\\Dst\\" + std::to_string(k);
                if (k > 0 && !CreateDirectoryA(folder.c_str(), nullptr))
                    _exit(10);
                for (int i = 0; i < kFiles; ++i) {
                    std::string from = "C:\\Src\\" + name(i), to = folder + "\\" + name(i);
                    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
                        _exit(20 + i);
                }
            }
            _exit(0);
        }
        return child;
    };

    // How long one folder's copy takes here, so that the kills fall within
    // the child's work.
    auto begin = std::chrono::steady_clock::now();
    pid_t child = startCopy(1);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(ReadFile(Linux("Dst/0/" + name(i))), contents[i]) << name(i);

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    // Kills within the first half of the child's work, and within half a
    // second where a slow build (sanitizers) makes the work long.
    const long latest = std::min<long>(500000, once.count() * (kFolders / 2));
    std::uniform_int_distribution<long> delay(0, std::max<long>(1000, latest));
    int killedMidway = 0;
    for (int round = 0; round < 10; ++round) {
        const long us = delay(random);
        child = startCopy(kFolders);
        ASSERT_GT(child, 0);
        const struct timespec pauseFor = {us / 1000000, (us % 1000000) * 1000};
        nanosleep(&pauseFor, nullptr);
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            ++killedMidway;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        for (const auto& dir : std::filesystem::directory_iterator(Linux("Dst"))) {
            const bool withOld = dir.path().filename() == "0";
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                const std::string found = e.path().filename().string();
                if (withOld && found.rfind(".zevcopy.", 0) == 0)
                    continue;  // the temporary file of a copy over an old one
                int i = -1;
                for (int k = 0; k < kFiles; ++k)
                    if (found == name(k))
                        i = k;
                ASSERT_GE(i, 0) << "an unexpected name " << e.path() << " (seed " << seed << ")";
                const std::string path = e.path().string();
                const bool old = withOld && i % 4 == 0 && Holds(path, "old");
                EXPECT_TRUE(old || Holds(path, contents[i]))
                    << path << " holds " << std::filesystem::file_size(e.path()) << " of " << contents[i].size()
                    << " bytes after a kill at " << us << " us, one folder taking " << once.count() << " us (seed "
                    << seed << ")";
            }
        }
    }
    EXPECT_GT(killedMidway, 0) << "no kill fell within the copies (seed " << seed << ")";
}

TEST_F(CopyInterrupt, TempOfAKilledCopyGoesWithTheNextCopyIntoItsFolder)
{
    int restored = -1;
    pid_t child = StartStoppedCopy(WriteStage::kHalfWritten, false, &restored);
    ASSERT_GT(child, 0);
    close(restored);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(Temps().size(), 1u) << "SIGKILL leaves no chance to clean up";
    EXPECT_EQ(ReadFile(Linux("App/big.dll")), "old");

    EXPECT_TRUE(CopyFileA("C:\\small.dll", "C:\\App\\small.dll", FALSE));
    EXPECT_TRUE(Temps().empty());
    EXPECT_EQ(ReadFile(Linux("App/big.dll")), "old");
    EXPECT_EQ(ReadFile(Linux("App/small.dll")), "small");
}

TEST_F(CopyInterrupt, TempOfACopyInProgressIsLeftToIt)
{
    int restored = -1;
    pid_t child = StartStoppedCopy(WriteStage::kHalfWritten, false, &restored);
    ASSERT_GT(child, 0);
    close(restored);
    std::vector<std::string> live = Temps();
    ASSERT_EQ(live.size(), 1u);

    EXPECT_TRUE(CopyFileA("C:\\small.dll", "C:\\App\\small.dll", FALSE));
    EXPECT_EQ(Temps(), live);

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(Temps().empty());
}

// The limit lets a part of the file be written, then fails the copy: over
// an old file and onto a new name.
TEST_F(CopyInterrupt, FileSizeLimitFailsTheCopyInsteadOfTheProcess)
{
    for (const char* target : {"C:\\App\\big.dll", "C:\\App\\fresh.dll"}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct rlimit limit = {1024 * 1024, 1024 * 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(10);
            SetLastError(0);
            BOOL copied = CopyFileA("C:\\big.dll", target, FALSE);
            _exit(copied ? 11 : GetLastError() == 223 ? 0 : 12);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << target << " 11: copied anyway, 12: another error";
        EXPECT_EQ(ReadFile(Linux("App/big.dll")), "old");
        EXPECT_FALSE(std::filesystem::exists(Linux("App/fresh.dll"))) << target;
        EXPECT_TRUE(Temps().empty()) << target;
    }
}

}  // namespace
