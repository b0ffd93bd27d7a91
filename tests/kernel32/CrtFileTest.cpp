// HostFopen: the C runtime's fopen over Windows paths, with its text mode.
#include <cerrno>
#include <cstdio>
#include <string>

#include "PosixTestSupport.h"
#include "host/winapi.h"

namespace {

using namespace std::string_literals;

class CrtFileTest : public zevtest::PrefixTest {
protected:
    // Everything fgets gives from the file.
    static std::string ReadAllLines(FILE* file)
    {
        std::string text;
        char line[16];  // small, so that lines come in several pieces
        while (fgets(line, sizeof line, file))
            text += line;
        return text;
    }
};

TEST_F(CrtFileTest, TextModeTranslatesCrLfAndStopsAtEof)
{
    zevtest::WriteFile(Linux("UPDATE"), "one\r\ntwo\rthree\r\n\r\nfour\x1a"
                                        "after\r\n"s);

    FILE* text = HostFopen("C:\\update", "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAllLines(text), "one\ntwo\rthree\n\nfour");
    // Rewinding starts over, past the 0x1A that ended the first pass.
    rewind(text);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "one\n");
    EXPECT_EQ(fclose(text), 0);

    FILE* binary = HostFopen("C:\\UPDATE", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAllLines(binary), "one\r\ntwo\rthree\r\n\r\nfour\x1a"
                                    "after\r\n"s);
    EXPECT_EQ(fclose(binary), 0);
}

TEST_F(CrtFileTest, WhatWindowsCannotOpenFails)
{
    MakeDirs(Linux("folder"));
    struct Case {
        const char* path;
        const char* mode;
        int error;
    };
    for (const Case& c : {Case{"C:\\folder", "rt", EACCES}, Case{"C:\\folder", "rb", EACCES},
                          Case{"C:\\missing.txt", "rt", ENOENT}, Case{"C:\\new.txt", "wt", EINVAL}}) {
        errno = 0;
        EXPECT_EQ(HostFopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
        EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }
    EXPECT_FALSE(zevtest::Exists(Linux("new.txt")));
}

}  // namespace
