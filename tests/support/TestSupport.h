// Shared test helpers: a private prefix per test and code page 932 texts
// written readably in UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zevtest {

// UTF-8 (as typed in the test source) to code page 932 bytes, by iconv,
// independently of the code under test.
std::string Sjis(std::string_view utf8);
// Code page 932 bytes to UTF-8, for readable failure messages.
std::string Utf8(std::string_view cp932);

// Reads and writes whole files by Linux path.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);

// A fresh prefix folder for the Linux host ($ZEVUPDATE_PREFIX), removed
// afterwards. Linux() maps a path below drive_c: Linux("Apps/x") is
// <prefix>/drive_c/Apps/x.
class PrefixTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string prefix_;
    std::string DriveC() const { return prefix_ + "/drive_c"; }
    std::string Linux(const std::string& belowDriveC) const { return DriveC() + "/" + belowDriveC; }
    void MakeDirs(const std::string& linuxPath) const;

private:
    std::string oldPrefix_;
    bool hadOldPrefix_ = false;
};

}  // namespace zevtest
