// The names of fault injection: a name that no call answers to is refused,
// so that a misspelt fault cannot leave a test passing without its fault;
// and every call of the host that can fail answers to one.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"

namespace {

using zev::posix::FaultPoints;
using zev::posix::InjectFault;

class FaultPointsTest : public zevtest::PrefixTest {
protected:
    void TearDown() override
    {
        zev::posix::ClearFaults();
        PrefixTest::TearDown();
    }
};

TEST_F(FaultPointsTest, NamesNoCallAnswersToAreRefused)
{
    zevtest::WriteFile(Linux("a.txt"), "a");
    for (const char* name : {"CopyFile", "copyfilea", "CopyFileA ", "CopyFileW", "", "RegCreateKeyEx", "IShellLink"}) {
        EXPECT_THROW(InjectFault(name, ERROR_WRITE_FAULT), std::invalid_argument) << '"' << name << '"';
        // Nothing was armed instead.
        EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE)) << '"' << name << '"';
    }
    EXPECT_THROW(InjectFault(nullptr, ERROR_WRITE_FAULT), std::invalid_argument);
    EXPECT_NO_THROW(InjectFault("CopyFileA", ERROR_WRITE_FAULT));
    EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
}

// The Win32 calls the Linux host declares, by the section of their DLL.
std::set<std::string> DeclaredCalls(const std::string& header, const std::string& firstSection,
                                    const std::string& endSection)
{
    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    size_t begin = all.find("// ---------------------------------------------------------------- " + firstSection);
    size_t end = all.find("// ---------------------------------------------------------------- " + endSection);
    EXPECT_NE(begin, std::string::npos) << firstSection;
    EXPECT_NE(end, std::string::npos) << endSection;
    std::string part = all.substr(begin, end - begin);
    std::set<std::string> calls;
    static const std::regex declaration(R"(WINAPI\s+(\w+)\s*\()");
    for (std::sregex_iterator it(part.begin(), part.end(), declaration), done; it != done; ++it)
        calls.insert((*it)[1]);
    return calls;
}

// user32's calls are left out: they fail only for a handle the caller got
// wrong, and tests hand them wrong handles themselves.
TEST(FaultPoints, EveryHostCallThatCanFailHasOne)
{
    // What cannot fail, and why.
    const std::set<std::string> cannotFail = {
        "GetLastError",               // returns a value
        "SetLastError",               // stores a value
        "ExitProcess",                // does not return
        "GetACP",                     // a constant
        "Sleep",                      // returns nothing
        "GetTickCount",               // a clock
        "QueryPerformanceCounter",    // cannot fail since Windows XP
        "QueryPerformanceFrequency",  // nor this
        "CoUninitialize",             // returns nothing
    };
    std::set<std::string> calls =
        DeclaredCalls(std::string(ZEV_SOURCE_DIR) + "/src/host/posix/Win32Api.h", "kernel32", "user32");
    ASSERT_GT(calls.size(), 30u) << "the header's sections were not found";
    const std::set<std::string> points(FaultPoints().begin(), FaultPoints().end());
    for (const std::string& call : calls) {
        if (cannotFail.count(call) != 0)
            continue;
        EXPECT_EQ(points.count(call), 1u) << call << " can fail but has no fault point (Faults.cpp)";
    }
    for (const std::string& call : cannotFail)
        EXPECT_EQ(calls.count(call), 1u) << call << " is no longer declared: drop it from the list";
}

}  // namespace
