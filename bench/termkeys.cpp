// How fast the terminal face answers keys during a run.
//
// Runs the Linux program with the terminal face in a pseudo-terminal of
// 80x25, starts the update with Enter, moves the focus into the log box with
// Tab, and then every half second presses End and, a moment later, Home.
// Home shows the top of the log, whose first line ("アップデートの開始") is on
// the screen at no other time during the run; the latency of a key is the
// time from its write to the first output that draws that line. Prints the
// count, median and maximum latency in milliseconds.
//
//   zev_termkeys PROGRAM PREFIX [MIN_KEYS]
//
// PROGRAM is started in its own folder with ZEVUPDATE_PREFIX=PREFIX. Exits 1
// when the dialog or the end of the run does not show, when a key goes
// unanswered, or when fewer than MIN_KEYS keys (default 1) were measured.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kReady = "アップデート実行";
// Curses draws only what changed: the status line "アップデート中です。"
// becomes "...を終了しました。" by its tail.
const std::string kRunning = "中です";
const std::string kDone = "終了しました";
const std::string kTopLine = "開始";
const std::string kHome = "\x1bOH";  // keypad transmit mode, as curses sets it
const std::string kEnd = "\x1bOF";
constexpr double kPeriod = 0.5;
constexpr double kSettle = 0.25;
constexpr double kKeyTimeout = 2.0;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class Session {
public:
    Session(const std::string& program, const std::string& prefix)
    {
        struct winsize size = {25, 80, 0, 0};
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            std::string dir = program.substr(0, program.find_last_of('/') + 1);
            if (!dir.empty() && chdir(dir.c_str()) != 0)
                _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("ZEVUPDATE_PREFIX", prefix.c_str(), 1);
            unsetenv("ZEVUPDATE_FACE");
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~Session()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Pump(0.5);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }

    bool started() const { return pid_ > 0; }
    bool ended() const { return ended_; }
    size_t size() const { return output_.size(); }
    bool Contains(const std::string& text, size_t since = 0) const
    {
        // The text may straddle two reads: look back as far as its length.
        since = since > text.size() ? since - text.size() : 0;
        return output_.find(text, since) != std::string::npos;
    }

    // Reads what comes within `seconds`.
    void Pump(double seconds)
    {
        auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!ended_) {
            double left = Seconds(deadline - Clock::now());
            if (left <= 0)
                break;
            pollfd p = {fd_, POLLIN, 0};
            int ready = poll(&p, 1, std::max(1, static_cast<int>(left * 1000)));
            if (ready == 0)
                break;
            char buffer[65536];
            ssize_t n = ready > 0 ? read(fd_, buffer, sizeof buffer) : -1;
            if (n <= 0) {
                ended_ = true;
                break;
            }
            output_.append(buffer, static_cast<size_t>(n));
        }
    }

    // When `text` showed in the output after offset `since`; false when it
    // did not within `seconds`.
    bool WaitFor(const std::string& text, size_t since, double seconds, Clock::time_point* when = nullptr)
    {
        auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (true) {
            if (Contains(text, since)) {
                if (when)
                    *when = Clock::now();
                return true;
            }
            double left = Seconds(deadline - Clock::now());
            if (left <= 0 || ended_)
                return false;
            Pump(std::min(left, 0.002));
        }
    }

    void Send(const std::string& keys)
    {
        if (write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            ended_ = true;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    std::string output_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zev_termkeys PROGRAM PREFIX [MIN_KEYS]\n");
        return 2;
    }
    size_t minKeys = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    std::vector<double> latencies;
    int missed = 0;
    {
        Session session(argv[1], argv[2]);
        if (!session.started() || !session.WaitFor(kReady, 0, 30)) {
            std::fprintf(stderr, "termkeys: the dialog did not show\n");
            return 1;
        }
        session.Pump(0.3);
        size_t mark = session.size();
        session.Send("\r");
        if (!session.WaitFor(kRunning, mark, 30)) {
            std::fprintf(stderr, "termkeys: the run did not start\n");
            return 1;
        }
        session.Send("\t");
        session.Pump(kSettle);

        while (!session.Contains(kDone) && !session.ended()) {
            session.Send(kEnd);
            session.Pump(kSettle);
            if (session.Contains(kDone))
                break;
            mark = session.size();
            auto sent = Clock::now();
            session.Send(kHome);
            Clock::time_point shown;
            bool answered = session.WaitFor(kTopLine, mark, kKeyTimeout, &shown);
            if (session.Contains(kDone, mark))
                break;  // the run ended meanwhile: the screen changed for that
            if (answered)
                latencies.push_back(Seconds(shown - sent) * 1000);
            else
                ++missed;
            session.Pump(std::max(0.0, kPeriod - kSettle - Seconds(Clock::now() - sent)));
        }
        if (!session.WaitFor(kDone, 0, 600)) {
            std::fprintf(stderr, "termkeys: the run did not end\n");
            return 1;
        }
    }

    if (latencies.empty()) {
        std::printf("keys 0, missed %d: the run ended before a key was measured\n", missed);
    } else {
        std::vector<double> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        size_t n = sorted.size();
        double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("keys %zu, missed %d, latency median %.1f ms, max %.1f ms\n", n, missed, median, sorted.back());
    }
    return latencies.size() >= minKeys && missed == 0 ? 0 : 1;
}
