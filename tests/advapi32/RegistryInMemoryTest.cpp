// The hive held in memory (what the fuzz targets use): the calls behave as
// over user.reg, and the prefix's files are neither read nor written.

#include "RegistryFixture.h"

#include <filesystem>
#include <map>

namespace zevtest {
namespace {

using std::string_literals::operator""s;

const char kInMemory[] = "REGEDIT4\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Fuzz\\Installed]\n"
                         "\"ExecuteProgram\"=\"C:\\\\Apps\\\\tool.exe\"\n\n";
const char kOnDisk[] = "REGEDIT4\n\n"
                       "[HKEY_CURRENT_USER\\Software\\OnDisk]\n"
                       "\"v\"=\"disk\"\n\n";

class RegistryInMemoryTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        WriteFile(HiveFile(), kOnDisk);
    }
    void TearDown() override
    {
        zev::posix::UseHiveFile();
        RegistryTest::TearDown();
    }

    // Every file in the prefix but drive_c, with its bytes.
    std::map<std::string, std::string> PrefixFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(prefix_))
            if (entry.is_regular_file())
                files[entry.path().filename()] = ReadFile(entry.path());
        return files;
    }
};

TEST_F(RegistryInMemoryTest, CallsSeeTheTextAndTheirOwnChangesButNoFile)
{
    const std::map<std::string, std::string> before = PrefixFiles();
    zev::posix::UseHiveInMemory(kInMemory);

    EXPECT_EQ(QueryPath("Software\\Fuzz\\Installed", "ExecuteProgram").data, "C:\\Apps\\tool.exe\0"s);
    EXPECT_EQ(QueryPath("Software\\OnDisk", "v").result, ERROR_FILE_NOT_FOUND);

    DWORD disposition = 0;
    HKEY key = Create("Software\\New", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(Set(key, "v", REG_SZ, "memory\0"s), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(QueryPath("Software\\New", "v").data, "memory\0"s);
    HKEY again = Create("Software\\New", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);

    // Nothing was written, locked or left beside user.reg.
    EXPECT_EQ(PrefixFiles(), before);

    // The text again is the hive again: the change is gone.
    zev::posix::UseHiveInMemory(kInMemory);
    EXPECT_EQ(QueryPath("Software\\New", "v").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(PrefixFiles(), before);

    // Back on the file, which holds what it held.
    zev::posix::UseHiveFile();
    EXPECT_EQ(QueryPath("Software\\OnDisk", "v").data, "disk\0"s);
    EXPECT_EQ(QueryPath("Software\\Fuzz\\Installed", "ExecuteProgram").result, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryInMemoryTest, TextThatDoesNotParseIsACorruptHive)
{
    zev::posix::UseHiveInMemory("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Elsewhere]\n");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadFile(HiveFile()), kOnDisk);
}

}  // namespace
}  // namespace zevtest
