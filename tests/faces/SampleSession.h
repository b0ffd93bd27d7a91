// The bundled sample laid out by scripts/run-sample.sh in a prefix of its
// own, and the program started on it in a tmux pseudo-terminal.
#pragma once

#include "TmuxSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include <stdlib.h>

namespace zevtest {

namespace fs = std::filesystem;

inline const char kInstalledStatus[] = "アップデート対象ソフトが 1 本インストールされています。";
inline const char kFinishedStatus[] = "アップデートを終了しました。";

inline std::string ProgramUnderTest()
{
    // A locally patched build can be tried with ZEV_TEST_BINARY.
    const char* chosen = getenv("ZEV_TEST_BINARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : ZEV_BINARY;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The line of the screen that holds `part`, or empty.
inline std::string LineWith(const std::string& screen, const std::string& part)
{
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line))
        if (Contains(line, part))
            return line;
    return std::string();
}

class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zevterm-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        prefix_ = dir_ + "/prefix";
        status_ = dir_ + "/status";
        Prepare();
    }

    // Lays out the sample afresh, as the product ships.
    void Prepare()
    {
        std::string prepare = "ZEVUPDATE_PROGRAM=" + ShellQuote(ProgramUnderTest()) +
                              " ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " +
                              ShellQuote(std::string(ZEV_SOURCE_DIR) + "/scripts/run-sample.sh") + " --prepare-only";
        ASSERT_EQ(system(prepare.c_str()), 0) << prepare;
        ASSERT_TRUE(fs::exists(Updater() + "/UPDATE"));
    }

    void TearDown() override
    {
        session_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Updater() const { return prefix_ + "/drive_c/ZevUpdate"; }
    std::string PhotoTool() const { return prefix_ + "/drive_c/Program Files/PhotoTool"; }

    // Starts the laid-out program in a terminal; its exit status goes to
    // status_, and the pane then waits so that the screen can be read.
    // `settings` are more words for env (its -u options first, then
    // NAME=value),
    // `redirect` redirections for the program.
    void Start(int columns, int rows, const std::string& settings = "", const std::string& redirect = "")
    {
        // The pane's shell outlives a Ctrl-C (a trap, unlike an ignored
        // signal, is not passed on to the program) to write the status.
        std::string command = "trap : INT; env -u ZEVUPDATE_FACE " + settings +
                              " ZEVUPDATE_PREFIX=" + ShellQuote(prefix_) + " " + ShellQuote(Updater() + "/zevupdate") +
                              " " + redirect + "; echo $? > " + ShellQuote(status_) + "; echo ZEV-DONE; exec cat";
        session_ = std::make_unique<TmuxSession>(columns, rows, command);
        ASSERT_TRUE(session_->started()) << "tmux could not start a session";
    }

    void StartAndWaitForOverview(int columns = 100, int rows = 30)
    {
        Start(columns, rows);
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kInstalledStatus, &screen)) << screen;
    }

    void RunUpdate()
    {
        session_->SendKeys({"Enter"});
        std::string screen;
        ASSERT_TRUE(session_->WaitForText(kFinishedStatus, &screen)) << screen;
    }

    // Which of the three buttons is drawn in reverse video (has the focus).
    std::string FocusedButton() const
    {
        std::string reversed = ReverseVideoText(session_->ScreenWithAttributes());
        std::string found;
        for (const char* caption : {"アップデート実行", "終了", "README"})
            if (Contains(reversed, caption))
                found += found.empty() ? caption : std::string(" + ") + caption;
        return found.empty() ? "none" : found;
    }

    // Clicks on the middle of a text of the screen with the left button, as
    // an xterm reports it (press, then release).
    void Click(const std::string& screen, const std::string& text)
    {
        size_t at = screen.find(text);
        ASSERT_NE(at, std::string::npos) << screen;
        size_t lineStart = screen.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        int row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<long>(lineStart), '\n'));
        int column = 0;
        for (size_t i = lineStart; i < at; ++i) {
            unsigned char c = static_cast<unsigned char>(screen[i]);
            if ((c & 0xC0) != 0x80)
                column += c >= 0xE3 ? 2 : 1;  // kana and kanji take two cells; box lines one
        }
        column += 1;
        std::string where = std::string(1, static_cast<char>(33 + column)) + static_cast<char>(33 + row);
        session_->SendLiteral("\x1b[M " + where);
        session_->SendLiteral("\x1b[M#" + where);
    }

    bool WaitForFocus(const std::string& expected) const
    {
        return session_->WaitFor([&](const std::string&) { return FocusedButton() == expected; });
    }

    std::string dir_, prefix_, status_;
    std::unique_ptr<TmuxSession> session_;
};

}  // namespace zevtest
