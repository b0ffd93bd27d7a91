/*
 * Drives a terminal program in a detached tmux session through shell command lines whose standard
 * output is read back as the answer. The session methods build an argument string and pass it to
 * Tmux, which adds the socket name; that name, fixed at construction, ties the calls to one
 * private server. Exit statuses are not passed on, so a failed command looks like empty output.
 * Keys are sent without waiting for the program to react, so callers send first and then poll with
 * WaitFor or WaitForText.
 */
#include "TmuxSession.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace zevtest {

namespace {

constexpr int kPollMs = 50;

std::string NextSocketName()
{
    // The process id keeps test programs running side by side apart, the counter the sessions
    // within one: zevterm-4711-0, then zevterm-4711-1.
    static std::atomic<int> counter{0};
    return "zevterm-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// Between single quotes the shell takes everything but the quote itself as it stands, so a quote
// closes the string, follows escaped and opens a new one: it's becomes 'it'\''s'. Empty text gives
// '', still an argument.
std::string ShellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& command) : socket_(NextSocketName())
{
    // No user configuration, UTF-8 whatever the test's locale.
    std::string start = "new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                        ShellQuote(command) + " && echo started";
    // CommandOutput drops the exit status, so the word echoed after && replaces it: it appears
    // only if tmux succeeded.
    started_ = Tmux(start).find("started") != std::string::npos;
}

TmuxSession::~TmuxSession()
{
    Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) const
{
    return CommandOutput("env -u TMUX LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " + arguments +
                         " 2>/dev/null");
}

void TmuxSession::SendKeys(std::initializer_list<std::string> keys)
{
    std::string arguments = "send-keys";
    for (const std::string& key : keys)
        arguments += " " + key;
    Tmux(arguments);
}

void TmuxSession::SendLiteral(const std::string& bytes)
{
    Tmux("send-keys -l " + ShellQuote(bytes));
}

void TmuxSession::Resize(int columns, int rows)
{
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::Display(const std::string& format) const
{
    std::string out = Tmux("display-message -p " + ShellQuote(format));
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string TmuxSession::Screen() const
{
    return Tmux("capture-pane -p");
}

std::string TmuxSession::ScreenWithAttributes() const
{
    return Tmux("capture-pane -p -e");
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& accept, std::string* screen,
                          int timeoutMs) const
{
    // The deadline is compared after each look at the screen, so even a timeout of 0 gives accept
    // one try.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    while (true) {
        last = Screen();
        if (accept(last)) {
            if (screen != nullptr)
                *screen = last;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    if (screen != nullptr)
        *screen = last;
    return false;
}

bool TmuxSession::WaitForText(const std::string& utf8, std::string* screen, int timeoutMs) const
{
    return WaitFor([&](const std::string& s) { return s.find(utf8) != std::string::npos; }, screen, timeoutMs);
}

std::string ReverseVideoText(const std::string& screen)
{
    std::string out;
    bool reverse = false;
    // The reverse state carries over from character to character and across line breaks: a,
    // ESC[7m, bc, ESC[0m, d gives a space, bc and a space.
    for (size_t i = 0; i < screen.size();) {
        char c = screen[i];
        if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            size_t end = screen.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
            if (end == std::string::npos)
                break;
            if (screen[end] == 'm') {
                std::string params = screen.substr(i + 2, end - i - 2);
                if (params.empty())
                    reverse = false;
                size_t start = 0;
                // Parameters apply from left to right, an empty one as 0. The <= lets a trailing
                // empty one count: "7;" turns reverse on, then start is 2, the size, and the empty
                // rest turns it off.
                while (start <= params.size() && !params.empty()) {
                    size_t semi = params.find(';', start);
                    std::string p = params.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
                    if (p == "0" || p.empty())
                        reverse = false;
                    else if (p == "7")
                        reverse = true;
                    else if (p == "27")
                        reverse = false;
                    if (semi == std::string::npos)
                        break;
                    start = semi + 1;
                }
            }
            i = end + 1;
            continue;
        }
        // One UTF-8 character.
        size_t length = 1;
        unsigned char b = static_cast<unsigned char>(c);
        // The lead byte tells the length: 0xE3 lies between 0xE0 and 0xF0, so 3 bytes, which
        // become one space outside reverse video.
        if (b >= 0xF0)
            length = 4;
        else if (b >= 0xE0)
            length = 3;
        else if (b >= 0xC0)
            length = 2;
        if (c == '\n')
            out += '\n';
        else if (reverse)
            out += screen.substr(i, length);
        else
            out += ' ';
        i += length;
    }
    return out;
}

std::string WaitForFileLine(const std::string& path, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Opened afresh each round to see later writes. An empty file does not count, as getline fails
    // on it.
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::string line;
        if (in && std::getline(in, line))
            return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return "(none)";
}

}  // namespace zevtest
