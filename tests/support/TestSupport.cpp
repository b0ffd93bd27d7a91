#include "TestSupport.h"

#include <iconv.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zevtest {

namespace {

std::string Convert(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open");
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::runtime_error("iconv: text does not convert");
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace

std::string Sjis(std::string_view utf8)
{
    return Convert("CP932", "UTF-8", utf8);
}
std::string Utf8(std::string_view cp932)
{
    return Convert("UTF-8", "CP932", cp932);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

void PrefixTest::SetUp()
{
    const char* old = getenv("ZEVUPDATE_PREFIX");
    hadOldPrefix_ = old != nullptr;
    if (old)
        oldPrefix_ = old;
    std::string tmpl = (std::filesystem::temp_directory_path() / "zevtest.XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    prefix_ = made;
    setenv("ZEVUPDATE_PREFIX", prefix_.c_str(), 1);
    std::filesystem::create_directories(DriveC());
}

void PrefixTest::TearDown()
{
    std::error_code ec;
    // Tests make files read-only; give write access back so that removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(prefix_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(prefix_, ec);
    if (hadOldPrefix_)
        setenv("ZEVUPDATE_PREFIX", oldPrefix_.c_str(), 1);
    else
        unsetenv("ZEVUPDATE_PREFIX");
}

void PrefixTest::MakeDirs(const std::string& linuxPath) const
{
    std::filesystem::create_directories(linuxPath);
}

}  // namespace zevtest
