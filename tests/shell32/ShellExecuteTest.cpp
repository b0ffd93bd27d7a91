// ShellExecuteA("open") hands the file's Linux path to the opener as one
// argument and reports the outcome as Windows does (above 32: opened).
#include <gtest/gtest.h>

#include <ostream>

#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>

#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"
#include "support/TestSupport.h"

namespace {

// An opener that records each argument it gets on a line of its own and
// exits with $OPENER_STATUS.
const char kOpenerScript[] = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$OPENER_LOG\"; done\n"
                             "printf -- '--\\n' >> \"$OPENER_LOG\"\n"
                             "exit \"${OPENER_STATUS:-0}\"\n";

// Runs ShellExecuteA against a script instead of a desktop opener. SetUp puts the script in the
// prefix and names it in ZEVUPDATE_OPEN. The script appends its arguments to a log, and a test
// compares that log with the returned code. The environment belongs to the whole process, so each
// variable changed here goes through Remember and is put back in TearDown.
class Open : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        opener_ = prefix_ + "/opener.sh";
        log_ = prefix_ + "/opener.log";
        zevtest::WriteFile(opener_, kOpenerScript);
        // The script is started as a program through its #! line, so it needs the execute bit.
        chmod(opener_.c_str(), 0755);
        Remember("ZEVUPDATE_OPEN", opener_);
        Remember("OPENER_LOG", log_);
        // Set explicitly so that a value inherited from the outer environment cannot change the
        // result.
        Remember("OPENER_STATUS", "0");
    }

    void TearDown() override
    {
        // A fault that was armed but not used up must not reach the next test.
        zev::posix::ClearFaults();
        // The flag tells an unset variable from an empty one: {false, ""} is unset again, {true,
        // ""} is set to "".
        for (auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        PrefixTest::TearDown();
    }

    // Saves the old value on the first call for a name only. In the NoOpener case ZEVUPDATE_OPEN
    // is set twice; the second call finds it in saved_, so the script's path is not taken for the
    // original value.
    void Remember(const std::string& name, const std::string& value)
    {
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            // The old text is copied into a std::string before setenv, which may invalidate the
            // pointer from getenv.
            saved_[name] = {old != nullptr, old ? old : ""};
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    // ShellExecuteA returns a status number in the type of a handle; the cast lets it be compared
    // with 32 and the SE_ERR_ codes.
    static INT_PTR Code(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

    // What the opener was given, one argument a line, each run ended by "--".
    std::string OpenerLog() const { return zevtest::Exists(log_) ? zevtest::ReadFile(log_) : ""; }

    std::string opener_;
    std::string log_;
    // Variable name to (was it set, its old value).
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(Open, ExistingFileGoesToTheOpenerAsItsOneArgument)
{
    zevtest::WriteFile(Linux("Updater/readme.txt"), "read me");
    INT_PTR result = Code(ShellExecuteA(nullptr, "open", "C:\\Updater\\readme.txt", nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(result, 32);
    // One path line before one "--" means one argument in one run; a split path would add lines.
    // The log is read at once, so the opener must have finished when the call returns.
    EXPECT_EQ(OpenerLog(), Linux("Updater/readme.txt") + "\n--\n");
}

TEST_F(Open, NamesAreNeverReadByAShell)
{
    // Quotes, spaces, $(), ` and ; would all act in a shell command line; a
    // Japanese name arrives as UTF-8; case is matched as on Windows.
    const char* names[] = {"it's a doc; $(touch pwned) `id` & x.txt", "読んでね.txt"};
    for (const char* name : names) {
        zevtest::WriteFile(Linux(std::string("Docs/") + name), "x");
        // The path says c:\DOCS but the folder is Docs, and the log is expected to show the
        // spelling on disk.
        std::string windows = zevtest::Sjis(std::string("c:\\DOCS\\") + name);
        EXPECT_GT(Code(ShellExecuteA(nullptr, "open", windows.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32) << name;
    }
    // Both runs append to the same log, so their order is that of names[].
    EXPECT_EQ(OpenerLog(), Linux("Docs/") + names[0] + "\n--\n" + Linux("Docs/") + names[1] + "\n--\n");
    EXPECT_FALSE(zevtest::Exists(prefix_ + "/pwned"));
}

// One row of the result table. openerRuns tells a refusal before the opener starts from a failure
// the opener itself reports.
struct OpenCase {
    const char* name;
    const char* verb;
    const char* file;    // below C:\, with a file Docs\doc.html present
    const char* opener;  // nullptr: the test script
    // Text, because it is passed on through an environment variable.
    const char* status;
    INT_PTR expected;
    bool openerRuns;
};
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenResult : public Open, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenResult, IsTheWindowsCode)
{
    const OpenCase& c = GetParam();
    zevtest::WriteFile(Linux("Docs/doc.html"), "<html>");
    // With nullptr the script chosen in SetUp stays in place.
    if (c.opener)
        Remember("ZEVUPDATE_OPEN", c.opener);
    Remember("OPENER_STATUS", c.status);
    std::string file = std::string("C:\\") + c.file;
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), c.expected);
    // The script writes "--" even without arguments, so an empty log means it never ran.
    EXPECT_EQ(!OpenerLog().empty(), c.openerRuns) << OpenerLog();
}

// OpenerFails and NoOpener share SE_ERR_NOASSOC and differ in whether the script ran. A missing
// name in the existing Docs gives SE_ERR_FNF, a missing folder SE_ERR_PNF.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenResult,
    ::testing::Values(OpenCase{"Opened", "open", "Docs\\doc.html", nullptr, "0", 42, true},
                      OpenCase{"NullVerbMeansOpen", nullptr, "Docs\\doc.html", nullptr, "0", 42, true},
                      OpenCase{"OpenerFails", "open", "Docs\\doc.html", nullptr, "1", SE_ERR_NOASSOC, true},
                      OpenCase{"MissingFile", "open", "Docs\\readme.htm", nullptr, "0", SE_ERR_FNF, false},
                      OpenCase{"MissingFolder", "open", "NoDocs\\doc.html", nullptr, "0", SE_ERR_PNF, false},
                      OpenCase{"OtherVerb", "print", "Docs\\doc.html", nullptr, "0", SE_ERR_NOASSOC, false},
                      OpenCase{"NoOpener", "open", "Docs\\doc.html", "/nonexistent/opener", "0", SE_ERR_NOASSOC,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Open, RelativeFileIsTakenFromTheDirectory)
{
    zevtest::WriteFile(Linux("Docs/doc.html"), "<html>");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "doc.html", nullptr, "C:\\Docs", SW_SHOWNORMAL)), 42);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "doc.html", nullptr, "C:\\NoDocs", SW_SHOWNORMAL)), SE_ERR_PNF);
    // Two calls but one entry: the call with the missing directory fails before the opener starts.
    EXPECT_EQ(OpenerLog(), Linux("Docs/doc.html") + "\n--\n");
}

TEST_F(Open, ArmedFaultFailsTheCall)
{
    // The file exists and the script would exit with 0, so the error below can come only from the
    // armed fault.
    zevtest::WriteFile(Linux("Docs/doc.html"), "<html>");
    zev::posix::InjectFault("ShellExecuteA", SE_ERR_ACCESSDENIED);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "C:\\Docs\\doc.html", nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_ACCESSDENIED);
    EXPECT_EQ(OpenerLog(), "");
}

}  // namespace
