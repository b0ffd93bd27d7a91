// zevtry only reads the folders it is given: a run on copies that hold no
// link, whatever links OLD and the update folder hold or are; and an
// interrupted zevtry leaves no copy behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "support/GenFixture.h"

// POSIX leaves it to the program to declare this; Start copies the list from it for the child.
extern char** environ;

namespace fs = std::filesystem;

namespace zevtest {
namespace {

class LinkedTrees : public GenTryTest {
protected:
    // The target is stored as given and need not exist; a relative one counts from the link's own
    // folder. The assertion leaves only this function, so the test goes on after a failure.
    void Link(const std::string& target, const std::string& link) const
    {
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
    }
};

// OLD and the update folder given as links, each holding an absolute link to
// a folder of someone else's; the script deletes and writes through all of
// them in the copy. None of the real folders changes.
TEST_F(LinkedTrees, ARunChangesNoRealFileThroughAnyLink)
{
    // Four real trees: two reached through links given as arguments, two through links inside
    // those.
    std::string install = MakeTree("real/install", {{"app.exe", "v1"}, {"keep.bak", "k"}});
    std::string user = MakeTree("user/plugins", {{"mine.bak", "the user's"}, {"tool.dll", "t1"}});
    std::string update = MakeTree("real/update", {{"files/app.exe", "v2"}, {"files/tool.dll", "t2"}});
    std::string vendor = MakeTree("vendor/shared", {{"data.tmp", "the vendor's"}, {"extra.dll", "e"}});
    Link(user, install + "/plugins");
    Link(vendor, update + "/files/shared");
    // The script works in the copy of OLD, at drive_c/Program Files/App, so ..\.. climbs to
    // drive_c and Update is the copied update folder. Its lines delete or write through the
    // plugins link, and delete and read through the shared one.
    WriteFile(update + "/UPDATE", "REG Software\\Zev\\App App Tool\r\n"
                                  "RM plugins\\*.bak\r\n"
                                  "RM ..\\..\\Update\\files\\shared\\*.tmp\r\n"
                                  "RM keep.bak\r\n"
                                  "CP files\\app.exe \"\"\r\n"
                                  "CP files\\tool.dll plugins\\\r\n"
                                  "CP files\\shared\\extra.dll plugins\\\r\n"
                                  "MKDIR plugins\\new\r\n");
    // The arguments themselves are links as well, so following them must not lead the run into the
    // real folders.
    Link(install, root_ + "/old");
    Link(update, root_ + "/update");
    const std::vector<std::string> real = {install, user, update, vendor};
    std::vector<std::map<std::string, std::string>> before;
    // Taken with the links and the script already in place, so that any difference later comes
    // from the run.
    for (const std::string& tree : real)
        before.push_back(Snapshot(tree));

    ProgramResult run = Run(ZEVTRY, {"--exe", "app.exe", root_ + "/update", root_ + "/old"});
    EXPECT_EQ(run.m_status, 0) << run.m_out << run.m_err;
    for (size_t i = 0; i < real.size(); i++)
        EXPECT_EQ(Snapshot(real[i]), before[i]) << real[i] << " changed";
    // The run did its work, on the copies.
    EXPECT_NE(run.m_out.find("note: OLD/plugins is a symbolic link: copied as what it leads to\n"), std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("note: UPDATE_FOLDER/files/shared is a symbolic link"), std::string::npos) << run.m_out;
    // The log shows that the vendor's file was deleted in the copy; an unchanged real folder alone
    // could also mean that the line matched nothing.
    EXPECT_NE(run.m_out.find("\\..\\..\\Update\\files\\shared\\data.tmp を削除"), std::string::npos) << run.m_out;
    // In this report ~ marks changed content, such as app.exe going from v1 to v2, - something
    // removed and + something added. The plugins entries appear as ordinary files below OLD, since
    // the link was copied as a folder.
    for (const char* change :
         {"  ~ file app.exe\n", "  - file keep.bak\n", "  - file plugins/mine.bak\n", "  ~ file plugins/tool.dll\n",
          "  + file plugins/extra.dll\n", "  + folder plugins/new\n"})
        EXPECT_NE(run.m_out.find(change), std::string::npos) << change << run.m_out;
}

struct BadLink {
    const char* m_name;
    const char* m_target;  // relative to the link's folder; "@" for OLD itself
    const char* m_message;
};

// Following the second link would never end: sub/link leads to OLD, which holds sub/link again.
const BadLink kBadLinks[] = {
    {"a link that leads nowhere", "gone/nothing", "a symbolic link that leads nowhere"},
    {"a link back to OLD", "@", "a symbolic link back to a folder above it"},
};

TEST_F(LinkedTrees, ALinkThatCannotBeCopiedIsNamedAndNothingRuns)
{
    for (const BadLink& bad : kBadLinks) {
        SCOPED_TRACE(bad.m_name);
        std::string oldTree = MakeTree("old", {{"app.exe", "v1"}, {"sub/"}});
        std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
        WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nCP files\\app.exe \"\"\r\n");
        // "@" becomes the full path of OLD, which is known only once the tree is made.
        std::string target = std::string(bad.m_target) == "@" ? oldTree : bad.m_target;
        Link(target, oldTree + "/sub/link");
        ProgramResult run = Run(ZEVTRY, {update, oldTree});
        EXPECT_EQ(run.m_status, 2) << run.m_out;
        EXPECT_NE(run.m_err.find(oldTree + "/sub/link: " + bad.m_message), std::string::npos) << run.m_err;
        // The script's log is absent, so the run stopped before the first command.
        EXPECT_EQ(run.m_out.find("log:"), std::string::npos) << run.m_out;
        // Both cases use the same names, so the trees have to go. remove_all deletes a link itself
        // and does not follow it.
        fs::remove_all(root_ + "/old");
        fs::remove_all(root_ + "/update");
    }
}

// zevtry stopped while it copies a large OLD: the copy goes, and zevtry ends
// by the signal it got.
class InterruptedTry : public GenTryTest, public ::testing::WithParamInterface<int> {
protected:
    // Starts zevtry with its temporary folders in `tmp`.
    pid_t Start(const std::string& tmp, const std::vector<std::string>& args)
    {
        // The inherited TMPDIR is dropped before the new one is added, since with two entries it
        // would be open which one the child reads.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TMPDIR=", 0) != 0)
                env.push_back(*e);
        env.push_back("TMPDIR=" + tmp);
        // These hold pointers into the strings of env, program and all. They are filled only once
        // those are complete, because a later push_back could move the strings, and those must
        // live until posix_spawn returns.
        std::vector<char*> envp, argv;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = ZEVTRY;
        std::vector<std::string> all = args;
        argv.push_back(program.data());
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // A signal that is ignored here, as SIGHUP is under nohup, would stay ignored in the
        // child. Resetting the three to their default lets zevtry start the same way however the
        // tests are run.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        // A failed spawn is reported here, yet the function goes on to free both structures; the
        // caller checks the pid.
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        return pid;
    }
};

TEST_P(InterruptedTry, RemovesItsCopyAndEndsByTheSignal)
{
    const int sig = GetParam();
    std::string oldTree = MakeTree("old", {{"app.exe", "v1"}});
    // Sparse: quick to make, long enough to copy that the signal comes first.
    {
        int fd = open((oldTree + "/big.dat").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length to 2 GiB without writing any data.
        ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
        close(fd);
    }
    std::string update = MakeTree("update", {{"files/app.exe", "v2"}});
    WriteFile(update + "/UPDATE", "REG K\\App App Tool\r\nCP files\\app.exe \"\"\r\n");
    std::string tmp = MakeTree("tmp", {});

    pid_t pid = Start(tmp, {update, oldTree});
    ASSERT_GT(pid, 0);
    // Until the copy of the large file has begun.
    bool copying = false;
    // Looks every 2 ms, for about 30 seconds at most. The temporary folder's name is not known
    // beforehand, so each entry of tmp is tried, and a size above zero shows that data is being
    // written and not just that the file was created.
    for (int waited = 0; waited < 30000 && !copying; waited += 2) {
        for (const auto& prefix : fs::directory_iterator(tmp)) {
            struct stat st;
            std::string copy = prefix.path().string() + "/drive_c/Program Files/App/big.dat";
            copying = copying || (stat(copy.c_str(), &st) == 0 && st.st_size > 0);
        }
        struct timespec two = {0, 2 * 1000 * 1000};
        nanosleep(&two, nullptr);
    }
    ASSERT_TRUE(copying) << "the copy never began";
    kill(pid, sig);
    int status = 0;
    // Waits for the child to end, so that its clean-up is over before tmp is looked at.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Cleaning up and then calling exit would fail here: the parent has to see death by the signal
    // itself.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Names(tmp), std::vector<std::string>{}) << "a copy was left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedTry, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives INT, TERM and HUP, which suit test names, as those allow only
                             // letters, digits and underscores.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace zevtest
