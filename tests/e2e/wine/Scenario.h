// One end-to-end scenario: a fresh updater folder C:\e2e\<test name> holding
// zevupdate.exe beside its UPDATE, as it ships, in the session's prefix.
#pragma once

#include "WineSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevtest {

extern const char kStatusRunning[];
extern const char kStatusDone[];
extern const char kStatusFailed[];

class WineScenario : public ::testing::Test {
protected:
    void SetUp() override;

    WineSession& wine_ = WineSession::Get();
    std::string updater_;  // C:\e2e\<name>
    std::string app_;      // C:\apps\<name>\ after NewApp
    std::string key_;

    // The UPDATE script from UTF-8 lines, written as code page 932 with CR LF.
    void WriteUpdate(const std::vector<std::string>& lines) const;
    // A file below C:\ (backslashes), made with its folders.
    void WriteC(const std::string& windowsPath, const std::string& bytes) const;
    std::string ReadC(const std::string& windowsPath) const;
    bool ExistsC(const std::string& windowsPath) const;
    // A fresh, empty folder below C:\.
    void FreshFolder(const std::string& windowsPath) const;

    // Runs automate; a failed command fails the test with what it printed.
    AutomateResult Automate(const std::vector<std::string>& commands, bool relay = false);
    // waittext's list of the two end texts of a run.
    static std::string RunEnded();
    // C:\apps\<test name>\, fresh, the folder of the program that `key` registers.
    std::string NewApp(const std::string& key);
    // automate's commands that register it.
    std::vector<std::string> Register() const { return {"regset", key_, "ExecuteProgram", app_ + "tool.exe"}; }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The updater folder with its trailing backslash.
    std::string u() const { return updater_ + "\\"; }

    // The Start-menu Programs folder of the prefix (host path).
    std::string ProgramsFolder() const;
};

// Waits until the file at this host path holds a line; returns it, or "(none)".
std::string WaitForLine(const std::string& path, int timeoutS);

// EXPECT a code page 932 text that automate printed as hex, shown readably.
#define EXPECT_TEXT(hex, utf8) EXPECT_EQ(Unhex(hex), Unhex(Hex(utf8)))

}  // namespace zevtest
