/*
 * Gives each test folders of its own inside the shared Wine prefix, with helpers that fill them,
 * run the commands and read back what is left. SetUp puts the program into updater_ before the
 * test body runs; a test that uses app_ or key_ calls NewApp first. Files are written and read
 * straight through their host paths from wine_.Host, so only Automate starts a Wine process.
 */
#include "Scenario.h"

#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zevtest {

const char kStatusRunning[] = "アップデート中です。";
const char kStatusDone[] = "アップデートを終了しました。";
const char kStatusFailed[] = "アップデートに失敗しました。";

void WineScenario::SetUp()
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test holds a slash: Case/0 becomes Case_0, one folder instead of
    // two nested ones.
    for (char& c : name)
        if (c == '/')
            c = '_';
    updater_ = "C:\\e2e\\" + name;
    FreshFolder(updater_);
    std::filesystem::copy_file(wine_.lane().exe, wine_.Host(updater_ + "\\zevupdate.exe"));
}

void WineScenario::WriteUpdate(const std::vector<std::string>& lines) const
{
    std::string script;
    for (const std::string& line : lines)
        script += Sjis(line) + "\r\n";
    WriteC(updater_ + "\\UPDATE", script);
}

void WineScenario::WriteC(const std::string& windowsPath, const std::string& bytes) const
{
    WriteFile(wine_.Host(windowsPath), bytes);
}

std::string WineScenario::ReadC(const std::string& windowsPath) const
{
    return ReadFile(wine_.Host(windowsPath));
}

bool WineScenario::ExistsC(const std::string& windowsPath) const
{
    return Exists(wine_.Host(windowsPath));
}

void WineScenario::FreshFolder(const std::string& windowsPath) const
{
    std::filesystem::remove_all(wine_.Host(windowsPath));
    std::filesystem::create_directories(wine_.Host(windowsPath));
}

AutomateResult WineScenario::Automate(const std::vector<std::string>& commands, bool relay)
{
    AutomateResult r = wine_.Automate(commands, relay);
    // A failed run is recorded but does not end the test, so the caller still gets the result to
    // look at.
    EXPECT_EQ(r.exitStatus, 0) << "automate: " << r.Errors() << "\n" << r.output;
    return r;
}

std::string WaitForLine(const std::string& path, int timeoutS)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutS);
    while (std::chrono::steady_clock::now() < deadline) {
        // Opened anew on each pass, since the file may not exist yet when the wait begins.
        std::ifstream in(path);
        std::string line;
        if (in && std::getline(in, line) && !line.empty())
            return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(none)";
}

std::string WineScenario::NewApp(const std::string& key)
{
    app_ = "C:\\apps\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "\\";
    for (char& c : app_)
        if (c == '/')
            c = '_';
    FreshFolder(app_);
    key_ = key;
    return app_;
}

std::string WineScenario::RunEnded()
{
    return Hex(kStatusDone) + "," + Hex(kStatusFailed);
}

std::string WineScenario::ProgramsFolder() const
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(wine_.Host("users"))) {
        std::string p = e.path().string();
        // 19 is the length of "Start Menu/Programs"; the comparison takes the end of the path, so
        // the user's folder name does not matter.
        if (e.is_directory() && p.size() >= 19 && p.compare(p.size() - 19, 19, "Start Menu/Programs") == 0)
            return p;
    }
    return "(no Start Menu/Programs folder)";
}

}  // namespace zevtest
