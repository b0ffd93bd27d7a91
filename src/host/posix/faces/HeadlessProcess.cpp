// The process face: commands from standard input whenever the program waits,
// answers on standard output. See Headless.h for the commands.
#include "Encoding.h"
#include "Headless.h"
#include "WindowModel.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

namespace zev::posix {

namespace {

// One row of the key table: the argument of a `key` command, the virtual key it presses and
// whether Shift goes with it.
struct KeyName {
    const char* name;
    UINT vk;
    bool shift;
};

// Execute compares the argument with these names exactly, so case matters. "tab" and "shift-tab"
// share VK_TAB and differ only in the flag.
const KeyName kKeys[] = {
    {"tab", VK_TAB, false},     {"shift-tab", VK_TAB, true}, {"enter", VK_RETURN, false},  {"esc", VK_ESCAPE, false},
    {"space", VK_SPACE, false}, {"up", VK_UP, false},        {"down", VK_DOWN, false},     {"left", VK_LEFT, false},
    {"right", VK_RIGHT, false}, {"pageup", VK_PRIOR, false}, {"pagedown", VK_NEXT, false}, {"f1", VK_F1, false},
};

// Written straight to the stream a line at a time: a dump of a long log
// then holds no copy of it. A line feed is never part of a double-byte
// character, so the lines convert as the whole text would.
struct Quoted {
    // A reference, not a copy: the string must outlive the Quoted, which Dump builds as a
    // temporary inside one output expression.
    const std::string& cp932;
};

// Copies unescaped runs in one write each. For a"b the quote at index 1 flushes "a", writes the
// escape and sets `plain` to 2; the write after the loop adds "b". Bytes of multi-byte UTF-8
// characters are all 0x80 or above, so they never match a case here.
void WriteEscaped(std::ostream& out, const std::string& utf8)
{
    size_t plain = 0;  // start of the run of characters written as they are
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char* escape = nullptr;
        switch (utf8[i]) {
        case '\\':
            escape = "\\\\";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            // Skips the flush below, so this byte stays in the pending run.
            continue;
        }
        out.write(utf8.data() + plain, static_cast<std::streamsize>(i - plain));
        out << escape;
        plain = i + 1;
    }
    out.write(utf8.data() + plain, static_cast<std::streamsize>(utf8.size() - plain));
}

std::ostream& operator<<(std::ostream& out, const Quoted& quoted)
{
    const std::string& text = quoted.cp932;
    out << '"';
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // One past the line feed, so that it is converted and escaped with its line. "ab\ncd" is
        // written as the ranges 0-3 and 3-5; an empty text gives just the two quotes.
        end = end == std::string::npos ? text.size() : end + 1;
        WriteEscaped(out, Cp932ToUtf8(std::string_view(text).substr(start, end - start)));
        start = end;
    }
    return out << '"';
}

class ProcessFace : public Face {
public:
    ProcessFace(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

    // Returns only once the program has something to handle. A dump, a blank line or a rejected
    // command reads on, so several dumps can follow one another within one wait.
    void WaitForInput() override
    {
        std::string line;
        while (std::getline(in_, line)) {
            // Accepts input with CR LF line ends, since getline removes only the line feed.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (Execute(line))
                return;
        }
        EndOfInput();
    }

private:
    // True when the command gave the program something to do.
    bool Execute(const std::string& line)
    {
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        if (command.empty())
            return false;
        if (command == "dump") {
            Dump();
            return false;
        }
        if (command == "click") {
            char* end = nullptr;
            long id = std::strtol(argument.c_str(), &end, 10);
            // strtol reads an empty argument as 0 with `end` at the terminator, so emptiness needs
            // its own test; "12x" fails because `end` stops at the x.
            if (argument.empty() || *end != '\0') {
                err_ << "zevupdate: click needs a control id" << std::endl;
                return false;
            }
            if (!HeadlessTest::Click(HeadlessTest::ActiveDialog(), static_cast<int>(id))) {
                err_ << "zevupdate: control " << id << " takes no click" << std::endl;
                return false;
            }
            return true;
        }
        if (command == "key") {
            for (const KeyName& key : kKeys) {
                if (argument == key.name) {
                    HeadlessTest::PressKey(key.vk, key.shift);
                    return true;
                }
            }
            err_ << "zevupdate: unknown key: " << argument << std::endl;
            return false;
        }
        if (command == "wait") {
            // WM_NULL asks nothing of a window; it only gives the waiting program a message to
            // wake up for.
            PostMessageA(NULL, WM_NULL, 0, 0);
            return true;
        }
        err_ << "zevupdate: unknown command: " << command << std::endl;
        return false;
    }

    void Dump()
    {
        HWND dlg = HeadlessTest::ActiveDialog();
        Window* w = FindWindowRecord(dlg);
        if (w == nullptr) {
            // Even without a dialog the answer closes with `end`, so a reader can always read up
            // to that line; endl flushes it.
            out_ << "dialog none\nend" << std::endl;
            return;
        }
        out_ << "dialog " << Quoted{w->text} << '\n';
        for (HWND child : w->children) {
            Window* c = FindWindowRecord(child);
            out_ << c->id << ' ' << c->className << ' ' << (IsWindowEnabled(child) ? "enabled" : "disabled") << ' '
                 << (GetFocus() == child ? "focus" : "-") << ' ' << Quoted{c->text} << '\n';
        }
        out_ << "end" << std::endl;
    }

    // Without more commands the program is ended the way a user would end it.
    void EndOfInput()
    {
        // Each wait after the input has run out goes one step further. With no active dialog the
        // second step already posts the quit request, as does every later one.
        switch (endings_++) {
        case 0:
            HeadlessTest::PressKey(VK_ESCAPE);
            break;
        case 1:
            if (HWND dlg = HeadlessTest::ActiveDialog()) {
                PostMessageA(dlg, WM_CLOSE, 0, 0);
                break;
            }
            [[fallthrough]];
        default:
            PostQuitMessage(0);
            break;
        }
    }

    // The streams are borrowed and must outlive the face.
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    int endings_ = 0;
};

}  // namespace

std::unique_ptr<Face> MakeHeadlessProcessFace(std::istream& in, std::ostream& out, std::ostream& err)
{
    return std::make_unique<ProcessFace>(in, out, err);
}

}  // namespace zev::posix
