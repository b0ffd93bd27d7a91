// Runs the real main dialog modally on the Linux host's window model, with
// the user's actions as idle steps, and reads back what the user saw.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/posix/faces/Headless.h"
#include "support/UpdaterFixture.h"

namespace zevtest {

class DialogTest : public UpdaterTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog; each step runs when the dialog waits for the user.
    // The dialog must end by the steps' doing (a click on 終了), not by
    // running out of them.
    INT_PTR Run(CUpdaterDlg& dlg, std::vector<std::function<void()>> steps);

    // Steps for the common cases.
    static HWND Dialog() { return zev::posix::HeadlessTest::ActiveDialog(); }
    static std::string Text(int id) { return zev::posix::HeadlessTest::ControlText(Dialog(), id); }
    static bool Enabled(int id) { return zev::posix::HeadlessTest::ControlEnabled(Dialog(), id); }
    static int Focus() { return zev::posix::HeadlessTest::FocusedControlId(); }
    static void Click(int id) { EXPECT_TRUE(zev::posix::HeadlessTest::Click(Dialog(), id)) << "click on " << id; }
    static std::vector<std::string> History(int id) { return zev::posix::HeadlessTest::TextHistory(id); }

    // A script opener for the README button: records each file it is asked
    // to open in a log, and refuses names that match `refuse` (a shell case
    // pattern, e.g. "*.html").
    void InstallOpener(const std::string& refuse = "");
    std::vector<std::string> OpenedFiles() const;

private:
    std::string openerLog_;
};

}  // namespace zevtest
