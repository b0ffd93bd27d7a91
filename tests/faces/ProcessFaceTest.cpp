// The process face: commands read whenever the program waits, the dump
// format, the end of input; and the built program's choice of face.
#include "support/ToolkitFixture.h"

#include "support/TestSupport.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// Feeds scripted commands to the process face while a probe dialog runs modally, then compares the
// dialog's result, the handlers it recorded and the text on the face's two output streams. The
// script is loaded before DoModal blocks, and running out of it also ends the dialog. The last
// test launches the built program through a shell instead, since the choice of face is made there.
class ProcessFaceTest : public ToolkitTest {
protected:
    // Runs the probe dialog with the face reading `commands`.
    INT_PTR Run(CProbeDlg& dlg, const std::string& commands)
    {
        // str() replaces the text but keeps the stream's eof flag, so a second Run after one that
        // hit the end of input would need in_.clear() first.
        in_.str(commands);
        std::unique_ptr<zev::posix::Face> face = zev::posix::MakeHeadlessProcessFace(in_, out_, err_);
        zev::posix::SetFace(face.get());
        INT_PTR result = dlg.DoModal();
        // SetFace holds a raw pointer, so it is reset before the unique_ptr destroys the face on
        // return.
        zev::posix::SetFace(nullptr);
        return result;
    }

    std::istringstream in_;
    std::ostringstream out_, err_;
};

TEST_F(ProcessFaceTest, DumpShowsTheActiveDialog)
{
    CProbeDlg dlg;
    dlg.m_onInit = [](CProbeDlg& self) {
        // Line break, quotes, tab and backslash must each come out escaped, which keeps every
        // control on one line of the dump.
        self.SetDlgItemText(IDC_LOG, zevtest::Sjis("一行目\r\n\"二\"\t\\").c_str());
        self.GetDlgItem(IDC_README)->EnableWindow(FALSE);
    };
    // The tab moves only the focus, from 1 to 2, so the dumps differ in those two lines; control 2
    // is IDCANCEL, hence the result.
    EXPECT_EQ(Run(dlg, "dump\nkey tab\ndump\nclick 2\n"), IDCANCEL);
    EXPECT_EQ(out_.str(), "dialog \"ZEV update\"\n"
                          "1 Button enabled focus \"アップデート実行\"\n"
                          "2 Button enabled - \"終了\"\n"
                          "1001 Edit enabled - \"一行目\\r\\n\\\"二\\\"\\t\\\\\"\n"
                          "1002 Static enabled - \"\"\n"
                          "1003 Button disabled - \"README\"\n"
                          "end\n"
                          "dialog \"ZEV update\"\n"
                          "1 Button enabled - \"アップデート実行\"\n"
                          "2 Button enabled focus \"終了\"\n"
                          "1001 Edit enabled - \"一行目\\r\\n\\\"二\\\"\\t\\\\\"\n"
                          "1002 Static enabled - \"\"\n"
                          "1003 Button disabled - \"README\"\n"
                          "end\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(ProcessFaceTest, CommandsDriveTheDialog)
{
    CProbeDlg dlg;
    EXPECT_EQ(Run(dlg, "click 1\nwait\nclick 1003\nkey shift-tab\nkey enter\n"), IDCANCEL);
    // shift-tab from README (focused by its click) reaches the log box, whose
    // Enter does nothing; the end of input is Esc.
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "ok", "readme", "cancel"}));
}

TEST_F(ProcessFaceTest, BadCommandsAreReportedAndSkipped)
{
    CProbeDlg dlg;
    dlg.m_onInit = [](CProbeDlg& self) { self.GetDlgItem(IDOK)->EnableWindow(FALSE); };
    // Control 1 is disabled, so its click records no "ok"; each bad line costs one message and
    // reading goes on to "click 2".
    EXPECT_EQ(Run(dlg, "click 1\nclick x\nkey nope\nfrobnicate\nclick 2\n"), IDCANCEL);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "cancel"}));
    EXPECT_EQ(err_.str(), "zevupdate: control 1 takes no click\n"
                          "zevupdate: click needs a control id\n"
                          "zevupdate: unknown key: nope\n"
                          "zevupdate: unknown command: frobnicate\n");
}

TEST_F(ProcessFaceTest, EndOfInputClosesEvenWhenEscGoesNowhere)
{
    // With the focus gone, Esc reaches no control; the face then closes the dialog.
    CProbeDlg dlg;
    // A FALSE result from dialog initialisation keeps the dialog manager from setting the default
    // focus.
    dlg.m_onInit = [](CProbeDlg& self) { self.m_initResult = FALSE; };
    EXPECT_EQ(Run(dlg, ""), IDCANCEL);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(ProcessFaceTest, EndOfInputQuitsWhenTheDialogCannotBeClosed)
{
    CProbeDlg dlg;
    dlg.m_onInit = [](CProbeDlg& self) { self.GetDlgItem(IDCANCEL)->EnableWindow(FALSE); };
    // With the exit button disabled no cancel handler runs, and the modal loop ends with -1
    // instead of waiting forever.
    EXPECT_EQ(Run(dlg, ""), -1);
    EXPECT_EQ(dlg.m_calls, std::vector<std::string>{"init"});
}

// `environment` goes unquoted before the program's path, so it can be an env command with options;
// standard error is merged into the returned text.
std::string RunProgram(const std::string& environment, int* status)
{
    std::string command = environment + " " + ZEV_BINARY + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // pclose gives a wait status, not the exit code; death by a signal is reported as -1.
    int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

TEST(ProgramFace, WithoutTerminalOrHeadlessFaceTheProgramRefusesToStart)
{
    int status = 0;
    std::string output = RunProgram("env -u ZEVUPDATE_FACE", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(output.find("needs a terminal"), std::string::npos) << output;
    // The first newline must also be the last character.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line";
}

}  // namespace
