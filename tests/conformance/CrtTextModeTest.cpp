// The C runtime's text mode, as the script reader uses it: HostFopen(path,
// "rt") (on Windows the runtime's own fopen; MinGW programs link msvcrt),
// fgets into a 1024-byte buffer, fseek back to the start, and a second pass.
// The runtime's text-mode read: "carriage return-line feed combinations are
// translated into single line feeds", a CR before anything else stays, and
// CTRL+Z (0x1A) "is interpreted as an end-of-file character"; nothing after
// it is read. fgets "reads characters up to and including the first newline
// character, ... or until the number of characters read is equal to n - 1",
// then "a null character is appended", and stores a NUL byte of the file
// like any other.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

using Pieces = std::vector<std::string>;

// The reader's buffer, and what it fills it with before each fgets: the
// terminator fgets appends is then the last NUL in the buffer, which tells
// the piece's length even when the piece itself holds a NUL.
const int kBufferSize = 1024;
const char kFill = 0x01;

struct Pass {
    Pieces pieces;
    bool wroteBeyondTerminator = false;  // fgets touched a byte after its NUL
};

Pass ReadAllPieces(FILE* file)
{
    Pass pass;
    char buffer[kBufferSize];
    for (;;) {
        std::memset(buffer, kFill, sizeof buffer);
        if (fgets(buffer, kBufferSize, file) == nullptr)
            break;
        int end = kBufferSize - 1;
        while (end > 0 && buffer[end] != '\0')
            end--;
        for (int i = end + 1; i < kBufferSize; ++i)
            if (buffer[i] != kFill)
                pass.wroteBeyondTerminator = true;
        pass.pieces.emplace_back(buffer, end);
        if (pass.pieces.size() > 100)  // a stream that never ends
            break;
    }
    return pass;
}

std::string Bytes(const char* literal, size_t size)
{
    return std::string(literal, size);
}

struct TextModeCase {
    const char* what;
    std::string file;
    Pieces pieces;
};

class CrtTextMode : public ScratchFolderTest {};

TEST_F(CrtTextMode, FgetsPiecesAreTheTranslatedText)
{
    const std::string x1023(1023, 'x');
    const std::string ctrlZ = "\x1A";
    const TextModeCase cases[] = {
        {"empty file", "", {}},
        {"CR LF reads as LF", "REG a\r\nRM b\r\n", {"REG a\n", "RM b\n"}},
        {"LF stays LF", "REG a\nRM b\n", {"REG a\n", "RM b\n"}},
        {"the last line needs no line end", "REG a\r\nRM b", {"REG a\n", "RM b"}},
        {"a lone CR stays inside a line", "RM a\rb\r\n", {"RM a\rb\n"}},
        {"a CR as the last byte stays", "RM a\r\nRM b\r", {"RM a\n", "RM b\r"}},
        {"CR CR LF keeps the first CR", "RM a\r\r\nRM b\n", {"RM a\r\n", "RM b\n"}},
        {"LF CR is no pair", "RM a\n\rRM b\n", {"RM a\n", "\rRM b\n"}},
        {"0x1A ends the file inside a line", "REG a\r\nRM b" + ctrlZ + "c\r\nRM d\r\n", {"REG a\n", "RM b"}},
        {"0x1A at the start of a line", "REG a\r\n" + ctrlZ + "RM b\r\n", {"REG a\n"}},
        {"0x1A as the first byte", ctrlZ + "REG a\r\n", {}},
        {"a CR before 0x1A stays", "RM a\r" + ctrlZ + "\n", {"RM a\r"}},
        {"a NUL is stored inside the piece", Bytes("RM a\0b\r\nRM c\n", 13), {Bytes("RM a\0b\n", 7), "RM c\n"}},
        {"a NUL at the start of a line", Bytes("\0RM a\n", 6), {Bytes("\0RM a\n", 6)}},
        {"a line longer than the buffer comes in pieces",
         std::string(1500, 'y') + "\r\nRM z\r\n",
         {std::string(1023, 'y'), std::string(477, 'y') + "\n", "RM z\n"}},
        {"1023 bytes, then the LF alone", x1023 + "\r\nRM z\r\n", {x1023, "\n", "RM z\n"}},
        {"1022 bytes and the folded LF fill one piece",
         std::string(1022, 'x') + "\r\nRM z\n",
         {std::string(1022, 'x') + "\n", "RM z\n"}},
        {"1023 bytes at the end of the file", x1023, {x1023}},
        // The runtime reads the file in blocks of 4096 bytes: a CR that is
        // the last byte of a block still pairs with the LF that begins the next.
        {"CR LF across the runtime's read block",
         std::string(4095, 'w') + "\r\nRM z\r\n",
         {std::string(1023, 'w'), std::string(1023, 'w'), std::string(1023, 'w'), std::string(1023, 'w'), "www\n",
          "RM z\n"}},
        // A 0x1A far into the file, after whole blocks: the same end.
        {"0x1A after a whole read block",
         std::string(5000, 'v') + ctrlZ + "RM z\n",
         {std::string(1023, 'v'), std::string(1023, 'v'), std::string(1023, 'v'), std::string(1023, 'v'),
          std::string(908, 'v')}},
    };
    for (const TextModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path(UniqueName("UPDATE"));
        ASSERT_TRUE(WriteWholeFile(path, c.file));
        FILE* file = HostFopen(path.c_str(), "rt");
        ASSERT_NE(file, nullptr) << path;
        // Two passes, as the reader makes them: the second after a rewind,
        // also when the first ended at a 0x1A.
        Pass first = ReadAllPieces(file);
        EXPECT_DOCUMENTED(first.pieces, c.pieces);
        EXPECT_FALSE(first.wroteBeyondTerminator);
        EXPECT_EQ(fseek(file, 0, SEEK_SET), 0);
        Pass second = ReadAllPieces(file);
        EXPECT_DOCUMENTED(second.pieces, c.pieces);
        EXPECT_EQ(fclose(file), 0);
    }
}

// The reader opens the script by the updater's folder, which may hold
// double-byte characters, 0x5C trail bytes included (ソフト: 0x83 0x5C ...).
// A script that is not there, or a folder of that name, opens nothing.
TEST_F(CrtTextMode, OpensByACodePage932PathAndRefusesWhatIsNoFile)
{
    const std::string folder = "\x83\x5c\x83\x74\x83\x67";
    MakeFolder(folder);
    ASSERT_TRUE(WriteWholeFile(Path(folder + "\\UPDATE"), "REG a\r\n"));
    FILE* file = HostFopen(Path(folder + "\\UPDATE").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    EXPECT_DOCUMENTED(ReadAllPieces(file).pieces, Pieces{"REG a\n"});
    fclose(file);

    for (const std::string& name : {folder + "\\missing", std::string("nofolder\\UPDATE"), folder}) {
        FILE* none = HostFopen(Path(name).c_str(), "rt");
        EXPECT_EQ(none, nullptr) << name;
        if (none)
            fclose(none);
    }
}

}  // namespace
}  // namespace conformance
