/*
 * Keeps one Wine session for the test run: a private X display, a fresh prefix and child processes
 * whose output goes to files in a temporary folder. Start has to succeed before the run methods
 * are used, and Stop takes down whatever Start got made. Wine command lines are put together by
 * WineCommand, which adds the environment and, on an emulated lane, the chroot. Paths therefore
 * have two forms: tempHost_ as this process sees the folder, and tempGuest_ and prefixGuest_ as
 * seen from inside lane_.root.
 */
#include "WineSession.h"

#include "support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace zevtest {

namespace {

// The 64-bit loader: it hands a 32-bit program to the 32-bit one beside it
// (in the chroot). The `wine` wrapper would prefer the 32-bit loader, which
// cannot start outside the chroot.
const char kWine[] = "/usr/lib/wine/wine64";
const char kWineserver[] = "/usr/lib/wine/wineserver";

// Processes in the chroot see /proc and /dev in a mount namespace of their
// own, so nothing stays mounted in the cached chroot.
const char kChrootScript[] =
    "r=$1; shift; mount -t proc proc \"$r/proc\" && mount --rbind /dev \"$r/dev\" && exec chroot \"$r\" \"$@\"";

// The one Wine set-up of the tree (the environment, the prefix and its
// settings), which the e2e lane shares with the scripts; copied into the
// session folder, where the chroot of the i686 lane sees it too.
const char kSetupScript[] = ZEV_SOURCE_DIR "/scripts/wine-env.sh";
// MakePrefix copies these side by side under their bare file names, so two of them must not share
// a name.
const char* const kSetupFiles[] = {kSetupScript, ZEV_SOURCE_DIR "/scripts/wine-prefix.reg",
                                   ZEV_SOURCE_DIR "/tests/e2e/wine/e2e.reg"};

// Finds the lines that begin with the key and a space, and takes what follows: key "text 1002"
// turns "text 1002 8341" into "8341". The space keeps "text 100" from matching that line. With all
// set, each value is returned with a newline and no match gives an empty string; otherwise the
// first or last value is returned, or "(none)".
std::string Lines(const std::string& text, const std::string& key, bool all, bool first)
{
    std::istringstream in(text);
    std::string line, found = "(none)", prefix = key + " ", collected;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (all)
            collected += value + "\n";
        found = value;
        if (first)
            return found;
    }
    return all ? collected : found;
}

std::string Slurp(const std::string& path)
{
    return ReadFile(path);
}

}  // namespace

// ---------------------------------------------------------------- processes

pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child leads a process group of its own, so that WaitProcess can kill it together with
    // the processes it starts, such as those below sh and env.
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 and 127 follow the shell's convention: 127 below means that the program could not be
    // started. _exit leaves without running the exit handlers copied from the test process.
    if (in < 0 || out < 0 || err < 0)
        _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Returns the exit status, or 128 plus the signal number for a killed child (SIGKILL, 9, gives
// 137), 124 when the time runs out and -1 when there is no such child to wait for. It polls every
// 20 ms because waitpid itself has no time limit.
int WaitProcess(pid_t pid, int timeoutS)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutS);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            // The minus sign addresses the whole group that SpawnProcess set up; the blocking
            // waitpid then reaps the child so that no zombie stays.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 124;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// ---------------------------------------------------------------- automate's output

std::string AutomateResult::Last(const std::string& key) const
{
    return Lines(output, key, false, false);
}
std::string AutomateResult::First(const std::string& key) const
{
    return Lines(output, key, false, true);
}
// Counts from 1: n = 2 reads two lines and returns the second. Fewer matches than n give "(none)".
std::string AutomateResult::Nth(const std::string& key, int n) const
{
    std::istringstream in(Lines(output, key, true, false));
    std::string line;
    for (int i = 0; i < n; ++i)
        if (!std::getline(in, line))
            return "(none)";
    return line;
}
int AutomateResult::Count(const std::string& key) const
{
    std::string all = Lines(output, key, true, false);
    int n = 0;
    // Lines ends each value with a newline, so the newlines are the matches, and an empty value
    // counts too.
    for (char c : all)
        n += c == '\n';
    return n;
}
std::string AutomateResult::Errors() const
{
    std::string e = Lines(output, "error:", true, false);
    // Without an error line the exit status and the start of stderr have to explain the failure,
    // for instance when Wine itself did not start.
    return e.empty() ? "(exit " + std::to_string(exitStatus) + ") " + errors.substr(0, 2000) : e;
}

std::string Hex(const std::string& utf8)
{
    std::string bytes = Sjis(utf8);
    // An empty text would vanish as a field of a list or a line, so "-" stands for it; Unhex turns
    // it back.
    if (bytes.empty())
        return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned, as a negative char would index before kDigits. 0x8a gives 8a >>
    // 4 = 8 and 8a & 15 = 10, hence "8a".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Makes a value comparable and readable in a test message: "410d0a" comes back as A\r\n with the
// line end spelled out. Text of odd length cannot be hex pairs and is returned as it is.
std::string Unhex(const std::string& hex)
{
    if (hex == "-" || hex.size() % 2 != 0)
        return hex == "-" ? "" : hex;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    std::string text;
    try {
        text = Utf8(bytes);
    } catch (...) {
        // Bytes that cannot be decoded are shown as hex, so the comparison fails with a message
        // instead of an exception.
        return "(not code page 932) " + hex;
    }
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// ---------------------------------------------------------------- the session

WineSession& WineSession::Get()
{
    // Made at the first call and shared by all callers in the process; this does not start it,
    // Start does.
    static WineSession session;
    return session;
}

std::vector<std::string> WineSession::WineCommand(const std::vector<std::string>& arguments, bool relay) const
{
    std::vector<std::string> argv;
    // After the script, "sh" becomes its $0 and lane_.root its $1, which the script shifts away;
    // the arguments appended below are then the command that chroot runs.
    if (Emulated())
        argv = {"unshare", "--mount", "--propagation", "private", "sh", "-c", kChrootScript, "sh", lane_.root};
    // env -i drops the variables of the test process, so a developer's own Wine settings cannot
    // reach the session.
    argv.insert(argv.end(), {"env", "-i", "PATH=/usr/bin:/bin", "HOME=/root", "DISPLAY=" + display_});
    argv.insert(argv.end(), environment_.begin(), environment_.end());
    if (relay)
        argv.push_back("WINEDEBUG=+relay");  // env sets them in order: this one wins
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

int WineSession::RunWine(const std::vector<std::string>& arguments, std::string* output)
{
    // The counter gives each run files of its own, so an earlier run's output is not overwritten.
    std::string base = tempHost_ + "/wine" + std::to_string(counter_++);
    std::vector<std::string> args = {kWine};
    args.insert(args.end(), arguments.begin(), arguments.end());
    int rc = WaitProcess(SpawnProcess(WineCommand(args, false), base + ".out", base + ".err"), 120 * Slowness());
    if (output != nullptr)
        *output = Slurp(base + ".out") + Slurp(base + ".err");
    return rc;
}

// The lane runs the program that ships when it is given (--exe: the package
// unpacked by scripts/package.sh), else the build's. A package missing, or
// holding another program than the build's, falls back to the build's with a
// message; with ZEV_E2E_PACKAGED=1 (scripts/test.sh) either is an error.
bool WineSession::ChooseProgram(std::string* error)
{
    std::string built = lane_.build + "/src/" + lane_.program + ".exe";
    std::string packaged = lane_.exe;
    // Set before any check, so that each fallback below already leaves the built program chosen.
    lane_.exe = built;
    if (packaged.empty())
        return true;
    const char* required = getenv("ZEV_E2E_PACKAGED");
    bool strict = required != nullptr && std::strcmp(required, "1") == 0;
    std::string problem;
    if (!Exists(packaged))
        problem = "no " + packaged + " (scripts/package.sh makes it)";
    else if (Slurp(packaged) != Slurp(built))
        problem = packaged + " is not " + built + ": the package is older than the build (scripts/package.sh)";
    if (problem.empty()) {
        std::printf("e2e %s: runs the packaged %s\n", lane_.name.c_str(), packaged.c_str());
        lane_.exe = packaged;
        return true;
    }
    if (strict) {
        *error = problem;
        return false;
    }
    std::printf("e2e %s: %s; runs %s instead\n", lane_.name.c_str(), problem.c_str(), built.c_str());
    return true;
}

// The environment of every Wine process and the prefix, as
// scripts/wine-env.sh makes them, with the keys of e2e.reg; then one
// persistent wineserver for the whole run, so that each start is quick.
bool WineSession::MakePrefix(std::string* error)
{
    std::string out = tempHost_ + "/setup.out", err = tempHost_ + "/setup.err";
    if (!lane_.locale.empty())
        setenv("ZEV_WINE_LOCALE", lane_.locale.c_str(), 1);
    // Run directly and not through WineCommand, because its output is the environment that
    // WineCommand adds. The script inherits the locale set above from this process.
    if (WaitProcess(SpawnProcess({"bash", kSetupScript, "env", prefixGuest_}, out, err), 60) != 0) {
        *error = std::string(kSetupScript) + " env failed: " + Slurp(err);
        return false;
    }
    // Each printed line becomes one argument of env, so it is taken as NAME=value without any
    // shell quoting.
    std::istringstream lines(Slurp(out));
    for (std::string line; std::getline(lines, line);)
        environment_.push_back(line);

    std::string setup = tempHost_ + "/setup";
    std::filesystem::create_directories(setup);
    for (const char* file : kSetupFiles)
        std::filesystem::copy_file(file, setup + "/" + std::filesystem::path(file).filename().string());
    // The same folder as setup, but by its path inside lane_.root, since the script may run in the
    // chroot.
    std::string guest = tempGuest_ + "/setup";
    std::vector<std::string> make = {"bash", guest + "/wine-env.sh", "make", prefixGuest_, "--reg", guest + "/e2e.reg"};
    if (WaitProcess(SpawnProcess(WineCommand(make, false), out, err), 240 * Slowness()) != 0) {
        *error = "making the Wine prefix failed: " + Slurp(out) + Slurp(err);
        return false;
    }
    std::string server = kWineserver;
    // With -p and no delay the server stays until Stop sends -k. The command returns once the
    // server is in the background, so waiting here does not block for the session.
    WaitProcess(SpawnProcess(WineCommand({server, "-p"}, false), out, err), 60);
    return true;
}

// Checks the programs and Wine first, before anything is created. Then the order is fixed: the
// folder holds the X server's log, the display goes into each Wine command, and the prefix has to
// exist before automate.exe can be copied into it.
bool WineSession::Start(const WineLane& lane, std::string* error)
{
    lane_ = lane;
    for (const std::string& f :
         {"src/" + lane_.program + ".exe", "src/" + lane_.program + ".res", std::string("tests/e2e/automate.exe")}) {
        if (!Exists(lane_.build + "/" + f)) {
            *error = "missing " + lane_.build + "/" + f + ": build it first (cmake --preset mingw-" + lane_.name +
                     "; cmake --build --preset mingw-" + lane_.name + ")";
            return false;
        }
    }
    if (!ChooseProgram(error))
        return false;
    if (Emulated()) {
        if (!Exists(lane_.root + kWine) || !Exists(lane_.root + "/usr/lib/wine/wine")) {
            *error = "no wine64 + wine32 in " + lane_.root + ": run scripts/wow64-env.sh";
            return false;
        }
    } else if (access(kWine, X_OK) != 0) {
        *error = std::string("missing ") + kWine + " (Debian package wine64)";
        return false;
    }

    std::string base = lane_.root + "/tmp/zev-e2e-" + lane_.name + ".XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    std::filesystem::create_directories(lane_.root + "/tmp");
    if (mkdtemp(buffer.data()) == nullptr) {
        *error = "cannot make a folder like " + base;
        return false;
    }
    tempHost_ = buffer.data();
    // Cuts the root off: with root /r, /r/tmp/zev-e2e-a.Q1 becomes /tmp/zev-e2e-a.Q1. With an
    // empty root both paths are the same.
    tempGuest_ = tempHost_.substr(lane_.root.size());
    prefixGuest_ = tempGuest_ + "/prefix";

    // Xvfb on a free display: it writes the display number to fd 3 when
    // ready. Clients in the chroot reach it by its abstract socket.
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        // A group of its own lets Stop signal the X server, and keeps a Ctrl-C at the terminal
        // from ending it before the Wine processes.
        setpgid(0, 0);
        dup2(fds[1], 3);
        int err = open((tempHost_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    // While this process held the write end, the read below would never see the end of the pipe
    // and would hang if Xvfb failed to start.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // No digit before the end of the pipe means that Xvfb ended; "99" and a newline would give
    // display ":99".
    if (number.empty()) {
        *error = "Xvfb did not start (Debian package xvfb): " + Slurp(tempHost_ + "/xvfb.log");
        return false;
    }
    display_ = ":" + number;

    auto t0 = std::chrono::steady_clock::now();
    if (!MakePrefix(error))
        return false;
    std::filesystem::copy_file(lane_.build + "/tests/e2e/automate.exe", Host("automate.exe"));
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    std::printf("e2e %s: Wine prefix %s made in %lld s, display %s\n", lane_.name.c_str(), prefixGuest_.c_str(),
                static_cast<long long>(seconds), display_.c_str());
    return true;
}

// Copes with a Start that failed halfway, as each part is taken down only if it was made. Wine
// goes first, while its display and prefix still exist, and the folder last, since the server
// command above it still writes its output there.
void WineSession::Stop()
{
    if (!prefixGuest_.empty()) {
        std::string server = kWineserver;
        WaitProcess(SpawnProcess(WineCommand({server, "-k"}, false), tempHost_ + "/ws.out", tempHost_ + "/ws.err"), 60);
    }
    if (xvfb_ > 0) {
        // The wait follows the signal so that Xvfb has ended before its log's folder is removed.
        kill(-xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
        xvfb_ = -1;
    }
    if (!tempHost_.empty()) {
        const char* keep = getenv("ZEV_E2E_KEEP");
        if (keep != nullptr && std::strcmp(keep, "1") == 0)
            std::printf("e2e: kept %s\n", tempHost_.c_str());
        else
            std::filesystem::remove_all(tempHost_);
    }
}

// C:\e2e\T\UPDATE becomes drive_c/e2e/T/UPDATE below the prefix. A path without the drive, such as
// "users", is taken from the root of C: as well. Host names are case-sensitive, so spell them as
// they are on disk.
std::string WineSession::Host(const std::string& windowsPath) const
{
    std::string p = windowsPath;
    if (p.size() >= 3 && (p[0] == 'C' || p[0] == 'c') && p[1] == ':' && p[2] == '\\')
        p = p.substr(3);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return lane_.root + prefixGuest_ + "/drive_c/" + p;
}

// Wine maps Z: to the root directory that it sees, hence the cut: with root /r, /r/tmp/a becomes
// Z:\tmp\a. The path must lie below lane_.root, as only the length is used and the prefix is not
// compared.
std::string WineSession::WindowsPathOf(const std::string& hostPath) const
{
    std::string p = "Z:" + hostPath.substr(lane_.root.size());
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

AutomateResult WineSession::Automate(const std::vector<std::string>& commands, bool relay)
{
    std::string base = tempHost_ + "/automate" + std::to_string(counter_++);
    // Two limits apply: the timeout handed to automate, and the longer one below, after which
    // WaitProcess kills the process group and the status is 124.
    std::vector<std::string> args = {kWine, "C:\\automate.exe", "timeout", std::to_string(60 * Slowness())};
    args.insert(args.end(), commands.begin(), commands.end());
    AutomateResult result;
    result.exitStatus =
        WaitProcess(SpawnProcess(WineCommand(args, relay), base + ".out", base + ".err"), 900 * Slowness());
    result.output = Slurp(base + ".out");
    result.errors = Slurp(base + ".err");
    return result;
}

// Returns as soon as the process is started. Pass a Background without a run in progress, because
// its pid and file names are overwritten here.
void WineSession::AutomateInBackground(const std::vector<std::string>& commands, Background* into)
{
    std::string base = tempHost_ + "/automate" + std::to_string(counter_++);
    std::vector<std::string> args = {kWine, "C:\\automate.exe", "timeout", std::to_string(60 * Slowness())};
    args.insert(args.end(), commands.begin(), commands.end());
    into->out_ = base + ".out";
    into->err_ = base + ".err";
    into->timeoutS_ = 900 * Slowness();
    into->pid_ = SpawnProcess(WineCommand(args, false), into->out_, into->err_);
}

bool WineSession::Background::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    // waitpid hands out a status only once, so it is kept here for Finish, and pid_ is cleared so
    // that nobody waits for it again.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return false;
}

// Waits only if Running has not already collected the end; in both cases the output files are read
// after the process has finished.
AutomateResult WineSession::Background::Finish()
{
    AutomateResult result;
    if (pid_ > 0)
        exitStatus_ = WaitProcess(pid_, timeoutS_);
    result.exitStatus = exitStatus_;
    pid_ = -1;
    result.output = Slurp(out_);
    result.errors = Slurp(err_);
    return result;
}

WineSession::Background::~Background()
{
    // A run that nobody finished gets one second, then its group is killed, so it does not carry
    // on into the next test.
    if (pid_ > 0)
        WaitProcess(pid_, 1);
}

}  // namespace zevtest
