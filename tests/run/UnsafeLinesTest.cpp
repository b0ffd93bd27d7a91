// Script lines that the reader cannot take whole must never run as another
// command: a NUL byte would cut "RM *.bak" down to "RM *", and the fgets
// pieces of an over-long line would turn its tail into a line of its own.
// The whole run is watched: the files left, and the final log.
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>

#include "support/DialogFixture.h"

namespace {

using zevtest::Sjis;
using zevtest::WriteFile;

struct UnsafeCase {
    const char* title;
    std::string unsafeLine;  // one physical line, without its line end
};

class UnsafeLines : public zevtest::DialogTest, public ::testing::WithParamInterface<UnsafeCase> {
protected:
    std::set<std::string> FilesIn(const std::string& dir)
    {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_P(UnsafeLines, TouchOnlyWhatTheRealLinesName)
{
    // The unsafe line sits between two real operations, in CR LF and in LF.
    WriteScript("REG Software\\Zev\\App App \"\"\r\n"
                "RM old.bak\r\n" +
                GetParam().unsafeLine + "\r\nRM older.bak\n");
    SetInstallPath("Software\\Zev\\App", "C:\\Apps\\App\\app.exe");
    for (const char* name : {"app.exe", "old.bak", "older.bak", "keep.bak", "data.txt"})
        WriteFile(Linux("Apps/App/") + name, name);

    CUpdaterDlg dlg;
    std::string log, status;
    Run(dlg, {[] { Click(IDOK); },
              [&] {
                  log = Text(IDC_LOG);
                  status = Text(IDC_STATUS);
                  Click(IDCANCEL);
              }});

    EXPECT_EQ(FilesIn(Linux("Apps/App")), (std::set<std::string>{"app.exe", "keep.bak", "data.txt"}));
    EXPECT_EQ(log, Sjis("アップデートの開始\r\n\r\n<< App >>\r\n"
                        "C:\\Apps\\App\\old.bak を削除\r\n"
                        "C:\\Apps\\App\\older.bak を削除\r\n"));
    EXPECT_EQ(status, Sjis("アップデートを終了しました。"));
}

// A comment line of `bytes` bytes, its ";" included.
std::string Comment(int bytes)
{
    return ";" + std::string(bytes - 1, '-');
}

INSTANTIATE_TEST_SUITE_P(Reader, UnsafeLines,
                         ::testing::Values(UnsafeCase{"NUL_cuts_RM_star_bak", std::string("RM *\0.bak", 9)},
                                           UnsafeCase{"NUL_cuts_a_name", std::string("RM keep.bak\0x", 13)},
                                           // ";" and 1022 bytes of comment fill the first piece.
                                           UnsafeCase{"comment_of_1022_bytes_then_RM_star", Comment(1023) + "RM *"},
                                           UnsafeCase{"comment_of_1024_bytes_then_RM_star", Comment(1024) + "RM *"},
                                           UnsafeCase{"RM_star_in_the_third_piece", Comment(2046) + "RM *"},
                                           UnsafeCase{"long_line_with_a_NUL_in_its_tail",
                                                      Comment(1023) + std::string("RM data.txt\0x", 13)}),
                         [](const ::testing::TestParamInfo<UnsafeCase>& info) {
                             return std::string(info.param.title);
                         });

}  // namespace
