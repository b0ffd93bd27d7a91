// A program in a pseudo-terminal of a private tmux server: keys in, the
// screen out.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace zevtest {

std::string ShellQuote(const std::string& text);

// Runs a shell command line; returns its standard output.
std::string CommandOutput(const std::string& command);

class TmuxSession {
public:
    // Starts `command` (a shell command line) in a detached session of
    // columns x rows cells, on a tmux server of its own.
    TmuxSession(int columns, int rows, const std::string& command);
    ~TmuxSession();  // kills the server and everything in it

    bool started() const { return started_; }

    // tmux key names: "Enter", "Tab", "BTab", "Escape", "End", "Space", ...
    void SendKeys(std::initializer_list<std::string> keys);
    // Bytes as they are, for input tmux has no key name for.
    void SendLiteral(const std::string& bytes);
    void Resize(int columns, int rows);

    // A tmux format expanded for the pane ("#{pane_pid}", "#{alternate_on}").
    std::string Display(const std::string& format) const;

    std::string Screen() const;                // UTF-8 text, one line per row
    std::string ScreenWithAttributes() const;  // with the SGR sequences

    // Polls the screen until `accept` holds or `timeoutMs` has passed.
    // `screen` receives the last screen seen.
    bool WaitFor(const std::function<bool(const std::string&)>& accept, std::string* screen = nullptr,
                 int timeoutMs = 10000) const;
    bool WaitForText(const std::string& utf8, std::string* screen = nullptr, int timeoutMs = 10000) const;

private:
    std::string Tmux(const std::string& arguments) const;

    std::string socket_;
    bool started_ = false;
};

// The text drawn in reverse video, each other cell's character replaced by a
// space (lines kept), from a screen with attributes.
std::string ReverseVideoText(const std::string& screenWithAttributes);

// Waits until `path` exists and holds a line; returns its first line, or
// "(none)" after `timeoutMs`.
std::string WaitForFileLine(const std::string& path, int timeoutMs = 10000);

}  // namespace zevtest
