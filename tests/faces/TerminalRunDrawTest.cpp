// The terminal during a run: the program polls at every step, and the face
// draws what changed at most every 100 ms, on its own clock. Here the face
// draws on a pseudo-terminal the test reads, and the test moves the clock.
#include "host/posix/faces/Headless.h"
#include "host/posix/faces/TerminalFace.h"
#include "support/FakeClock.h"
#include "ui/ProgramResources.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zevtest {
namespace {

using namespace zev::posix;

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class TerminalRunDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ::setenv("TERM", "xterm", 1);
        RegisterProgramResources();
        HeadlessTest::ResetWindowModel();
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        winsize size = {};
        size.ws_row = 40;
        size.ws_col = 120;
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
        int in = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(in, 0);
        int out = dup(in);
        ASSERT_GE(out, 0);
        ASSERT_EQ(fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
        face_.reset(OpenTerminalFace(in, out, clock_));
        ASSERT_NE(face_, nullptr);
        SetFace(face_.get());
        dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_UPDATER_DIALOG), nullptr, QuietDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
    }

    void TearDown() override
    {
        HeadlessTest::ResetWindowModel();
        face_.reset();
        if (master_ >= 0)
            close(master_);
    }

    // What the face has written to the terminal since the last call.
    std::string Written()
    {
        std::string bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<size_t>(n));
        return bytes;
    }

    FakeClock clock_;
    int master_ = -1;
    std::unique_ptr<TerminalFace> face_;
    HWND dialog_ = NULL;
};

TEST_F(TerminalRunDrawTest, ChangesAreDrawnAtMostEvery100MsWhileTheProgramPolls)
{
    // Texts without a letter in common, so that each one drawn is written
    // whole and none is taken for another.
    struct Step {
        const char* what;
        int advanceMs;
        const char* status;  // a new status text, or null
        const char* drawn;   // the status text the terminal then shows, or null: nothing written
    } const steps[] = {
        {"the first poll draws the dialog", 0, "ABCDEFG", "ABCDEFG"},
        {"a change soon after waits", 50, "HIJKLMN", nullptr},
        {"and still waits 99 ms after the draw", 49, nullptr, nullptr},
        {"100 ms after the draw it is drawn", 1, nullptr, "HIJKLMN"},
        {"nothing changed, nothing drawn", 500, nullptr, nullptr},
        {"a change after a quiet spell is drawn at once", 0, "OPQRSTU", "OPQRSTU"},
        {"and the next one waits again", 10, "VWXYZ", nullptr},
        {"until its time", 90, nullptr, "VWXYZ"},
    };
    for (const Step& s : steps) {
        clock_.AdvanceMs(static_cast<uint64_t>(s.advanceMs));
        if (s.status != nullptr)
            SetDlgItemTextA(dialog_, IDC_STATUS, s.status);
        face_->PollInput();
        std::string written = Written();
        if (s.drawn == nullptr)
            EXPECT_EQ(written, "") << s.what;
        else
            EXPECT_NE(written.find(s.drawn), std::string::npos) << s.what << "\n" << written;
    }
}

}  // namespace
}  // namespace zevtest
