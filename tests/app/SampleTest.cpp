// The bundled sample: its UPDATE is code page 932 text that uses every
// keyword, and everything it copies is there.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace zevtest {
namespace {

// Checks the phototools sample against fixed expectations: one test compares the lines of UPDATE
// with a literal list, the other looks on disk for the files the sample must hold. Both read from
// the source tree through ZEV_SOURCE_DIR, so that tree has to be present when the tests run.
const std::string kSample = std::string(ZEV_SOURCE_DIR) + "/samples/phototools";

std::vector<std::string> Utf8Lines()
{
    std::string text = Utf8(ReadFile(kSample + "/UPDATE"));  // throws if it is not code page 932
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "lines end with CR LF: " << line;
        // getline strips only the LF, so the CR comes off here to let the lines compare equal to
        // plain literals.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(SampleTest, UpdateIsCodePage932AndUsesEveryKeyword)
{
    std::string bytes = ReadFile(kSample + "/UPDATE");
    ASSERT_FALSE(bytes.empty());
    std::vector<std::string> lines = Utf8Lines();
    // Decoding to UTF-8 and encoding back must give the same bytes, so a character has to be
    // stored in the form Sjis writes.
    EXPECT_EQ(Sjis(Utf8(bytes)), bytes);

    std::vector<std::string> expected = {
        "REG Software\\ZevSample\\PhotoTool \"フォトツール\" \"写真の表示・編集ソフト,バージョン 2.0 → 2.1\"",
        "RM *.bak",
        "MKDIR plugins",
        "CP files\\phototool\\phototool.exe \"\"",
        "SHORTCUT phototool.exe \"\" \"フォトツール\"",
        "CP files\\phototool\\plugins\\*.dll plugins\\",
        "REG Software\\ZevSample\\TextPad \"テキストパッド\" \"テキストエディタ,バージョン 1.5 → 1.6\"",
        "RM textpad.old",
        "CP files\\textpad\\textpad.exe \"\"",
        "SHORTCUT textpad.exe \"\" \"テキストパッド\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SampleTest, EverySourceOfACopyIsInTheSample)
{
    namespace fs = std::filesystem;
    for (const char* path : {"files/phototool/phototool.exe", "files/phototool/plugins/filters.dll",
                             "files/phototool/plugins/frames.dll", "files/textpad/textpad.exe", "readme.txt"})
        EXPECT_TRUE(fs::is_regular_file(kSample + "/" + path)) << path;
    // The wildcard copy has more than one file to copy.
    int dlls = 0;
    for (const auto& entry : fs::directory_iterator(kSample + "/files/phototool/plugins"))
        dlls += entry.path().extension() == ".dll";
    EXPECT_EQ(dlls, 2);
}

}  // namespace
}  // namespace zevtest
