#include "support/GenFixture.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace zevtest {

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

void GenTryTest::SetUp()
{
    char dir[] = "/tmp/zevgen-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
}

void GenTryTest::TearDown()
{
    // Read-only files inside do not stop the removal of a folder on Linux.
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove(root_ + ".stdout", ec);
    fs::remove(root_ + ".stderr", ec);
}

std::string GenTryTest::MakeTree(const std::string& name, const TreeLayout& layout) const
{
    const std::string base = root_ + "/" + name;
    fs::create_directories(base);
    for (const Entry& entry : layout) {
        const std::string path = base + "/" + entry.m_path;
        if (!entry.m_path.empty() && entry.m_path.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << entry.m_content;
        if (entry.m_readOnly)
            chmod(path.c_str(), 0444);
    }
    return base;
}

ProgramResult GenTryTest::Run(const std::string& program, const std::vector<std::string>& args) const
{
    std::string command = ShellQuote(program);
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    // Beside the test's folder, so that nothing of the test's own shows in it.
    command += " >" + ShellQuote(root_ + ".stdout") + " 2>" + ShellQuote(root_ + ".stderr") + " </dev/null";
    int raw = std::system(command.c_str());
    ProgramResult result;
    result.m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.m_out = Slurp(root_ + ".stdout");
    result.m_err = Slurp(root_ + ".stderr");
    return result;
}

std::map<std::string, std::string> GenTryTest::Snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        struct stat st;
        lstat(item.path().c_str(), &st);
        std::string mode = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec);
        std::string key = fs::relative(item.path(), root).string();
        entries[key] = S_ISREG(st.st_mode) ? mode + " " + Slurp(item.path()) : mode;
    }
    return entries;
}

std::map<std::string, std::string> GenTryTest::Contents(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string key = item.path().string().substr(root.size() + 1);
        entries[key] = item.is_directory() ? std::string("folder") : "file " + Slurp(item.path());
    }
    return entries;
}

std::vector<std::string> GenTryTest::Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zevtest
