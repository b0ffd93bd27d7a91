#include "support/DialogFixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <sstream>

namespace zevtest {

void DialogTest::SetUp()
{
    UpdaterTest::SetUp();
    zev::posix::HeadlessTest::ResetWindowModel();
    // The tests read what the log box and the status line showed at each step.
    zev::posix::HeadlessTest::KeepTextHistory();
}

void DialogTest::TearDown()
{
    zev::posix::HeadlessTest::ResetWindowModel();
    unsetenv("ZEVUPDATE_OPEN");
    UpdaterTest::TearDown();
}

INT_PTR DialogTest::Run(CUpdaterDlg& dlg, std::vector<std::function<void()>> steps)
{
    zev::posix::HeadlessTest::SetIdleSteps(std::move(steps));
    INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(zev::posix::HeadlessTest::RanOutOfSteps()) << "the dialog was still open after the last step";
    return result;
}

void DialogTest::InstallOpener(const std::string& refuse)
{
    openerLog_ = prefix_ + "/opened.log";
    std::string script = prefix_ + "/opener.sh";
    std::string body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openerLog_ + "'\n";
    if (!refuse.empty())
        body += "case \"$1\" in " + refuse + ") exit 1;; esac\n";
    body += "exit 0\n";
    WriteFile(script, body);
    chmod(script.c_str(), 0755);
    setenv("ZEVUPDATE_OPEN", script.c_str(), 1);
}

std::vector<std::string> DialogTest::OpenedFiles() const
{
    std::vector<std::string> files;
    std::istringstream in(ReadFile(openerLog_));
    std::string line;
    while (std::getline(in, line)) {
        size_t slash = line.rfind('/');
        files.push_back(slash == std::string::npos ? line : line.substr(slash + 1));
    }
    return files;
}

}  // namespace zevtest
