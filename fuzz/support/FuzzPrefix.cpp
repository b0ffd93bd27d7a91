#include "support/FuzzPrefix.h"

#include <iconv.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zevfuzz {

namespace {

std::string MakePrefix()
{
    // In memory where there is such a folder: the host syncs what it writes.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", error)
                                       ? std::filesystem::path("/dev/shm")
                                       : std::filesystem::temp_directory_path();
    std::string base = folder / "zevfuzz.XXXXXX";
    if (mkdtemp(base.data()) == nullptr)
        Fail("cannot make a temporary prefix");
    setenv("ZEVUPDATE_PREFIX", base.c_str(), 1);
    std::filesystem::create_directories(base + "/drive_c");
    // Removed when the process ends normally (a crash leaves it for study).
    static std::string removeAtExit = base;
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removeAtExit, ignored);
    });
    return base;
}

}  // namespace

const std::string& Prefix()
{
    static const std::string prefix = MakePrefix();
    return prefix;
}

std::string DriveC(const std::string& below)
{
    return Prefix() + "/drive_c/" + below;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        Fail("cannot write", path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read", path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IconvCp932ToUtf16(std::string_view cp932, std::u16string* utf16)
{
    static iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        Fail("iconv_open CP932");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(cp932.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return false;
    size_t bytes = out.size() - outLeft;
    utf16->clear();
    for (size_t i = 0; i + 1 < bytes; i += 2)
        utf16->push_back(
            static_cast<char16_t>(static_cast<unsigned char>(out[i]) | (static_cast<unsigned char>(out[i + 1]) << 8)));
    return true;
}

void Fail(const char* what, std::string_view detail)
{
    std::fprintf(stderr, "fuzz check failed: %s", what);
    if (!detail.empty()) {
        std::fprintf(stderr, ": \"");
        for (unsigned char c : detail) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
                std::fputc(c, stderr);
            else
                std::fprintf(stderr, "\\x%02x", c);
        }
        std::fputc('"', stderr);
    }
    std::fputc('\n', stderr);
    abort();
}

}  // namespace zevfuzz
