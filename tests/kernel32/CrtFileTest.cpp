// HostFopen: the C runtime's fopen over Windows paths, with its text mode,
// which a stream of bytes in memory can be read with as well.
#include <cerrno>
#include <cstdio>
#include <string>

#include "PosixTestSupport.h"
#include "host/posix/kernel32/CrtFile.h"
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

// The same bytes read as text from a file and from memory: the script
// reader's fuzz target reads its inputs from memory and relies on both being
// the runtime's text mode.
TEST_F(CrtFileTest, TextModeOverMemoryReadsAsOverAFile)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {""s, ""s},
        {"a\r\nb"s, "a\nb"s},
        {"a\r"s, "a\r"s},          // a CR that ends the bytes stays
        {"a\r\r\nb"s, "a\r\nb"s},  // only the CR before the LF goes
        {"a\r\x1a\nb"s, "a\r"s},   // a CR before the end stays
        {"\x1a"s, ""s},
        {"a\0b\r\nc"s, "a\0b\nc"s},  // a NUL is a byte like another
        {std::string(40, 'x') + "\r\n"s, std::string(40, 'x') + "\n"s},
    };
    for (const Case& c : cases) {
        zevtest::WriteFile(Linux("UPDATE"), c.bytes);
        FILE* file = HostFopen("C:\\UPDATE", "rt");
        ASSERT_NE(file, nullptr);
        std::string fromFile(c.text.size() + 8, '?');
        fromFile.resize(fread(fromFile.data(), 1, fromFile.size(), file));
        EXPECT_EQ(fclose(file), 0);

        std::string bytes = c.bytes;
        FILE* memory = zev::posix::OpenCrtTextStream(fmemopen(bytes.data(), bytes.size(), "rb"));
        ASSERT_NE(memory, nullptr);
        std::string fromMemory(c.text.size() + 8, '?');
        fromMemory.resize(fread(fromMemory.data(), 1, fromMemory.size(), memory));
        // Rewound, it reads the same again.
        rewind(memory);
        std::string again(c.text.size() + 8, '?');
        again.resize(fread(again.data(), 1, again.size(), memory));
        EXPECT_EQ(fclose(memory), 0);

        EXPECT_EQ(fromFile, c.text) << c.bytes;
        EXPECT_EQ(fromMemory, c.text) << c.bytes;
        EXPECT_EQ(again, c.text) << c.bytes;
    }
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
