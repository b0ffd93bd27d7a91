// IPersistFile::Save writes a .LNK file that a third-party parser reads back
// with the target, the arguments and nothing else.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "support/LnkInfo.h"
#include "host/posix/kernel32/Faults.h"
#include "host/winapi.h"
#include "support/TestSupport.h"

namespace {

using zevtest::LnkInfoField;
using zevtest::RunLnkInfo;

// Gives each test a fresh shell link, held through its two interfaces, and an empty Links folder
// to save into. A test describes the link through link_, saves it through file_, then looks at the
// folder and has the written file parsed. Tests can therefore check both what the file says and
// that nothing else was left behind.
class LinkSave : public zevtest::PrefixTest {
protected:
    void SetUp() override
    {
        PrefixTest::SetUp();
        // Save does not make missing folders, as the MissingFolder case shows, so the target
        // folder has to exist first.
        MakeDirs(Linux("Links"));
        CoInitialize(nullptr);
        // An ASSERT ends SetUp here, so link_ is not used below when there is no object.
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link_)),
                  S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)), S_OK);
    }

    void TearDown() override
    {
        zev::posix::ClearFaults();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so either pointer may
        // still be null.
        if (file_)
            file_->Release();
        if (link_)
            link_->Release();
        // Comes after both releases, since the object must not outlive COM on this thread.
        CoUninitialize();
        PrefixTest::TearDown();
    }

    // Sets the link up as the shortcut step does: path, empty description, arguments.
    void Describe(const std::string& targetCp932, const std::string& argumentsCp932)
    {
        ASSERT_EQ(link_->SetPath(targetCp932.c_str()), S_OK);
        ASSERT_EQ(link_->SetDescription(""), S_OK);
        ASSERT_EQ(link_->SetArguments(argumentsCp932.c_str()), S_OK);
    }

    // Names only, in the unspecified order of the directory iterator. The tests compare it with a
    // single name or look at its size, so the order does not matter to them.
    std::vector<std::string> LinksFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Linux("Links")))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Two interfaces of one object, each with a reference of its own that TearDown releases.
    IShellLinkA* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

// One link to save and read back. The two paths below C: use forward slashes, so the same text
// serves for Linux and, once the slashes are turned, for Windows.
struct SaveCase {
    const char* name;
    const char* targetBelowC;  // UTF-8; created as a file when `targetExists`
    bool targetExists;
    const char* arguments;  // UTF-8
    // UTF-16, since Save takes a wide path.
    std::u16string linkPath;
    std::string linkFileBelowC;  // the Linux file expected, UTF-8
};
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveAndRead : public LinkSave, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAndRead, LnkinfoShowsTargetAndArgumentsAndNoDescription)
{
    const SaveCase& c = GetParam();
    // 16 bytes, which the "File size" check below expects as "16 bytes".
    const std::string targetContent = "MZ program bytes";
    if (c.targetExists)
        zevtest::WriteFile(Linux(c.targetBelowC), targetContent);
    const std::string targetWindows = std::string("C:\\") + c.targetBelowC;
    std::string targetBackslashed = targetWindows;
    // Apps/app.exe becomes C:\Apps\app.exe. This is done on the UTF-8 text, where no byte of a
    // multi-byte character can look like a slash; the result is also what the parser should print.
    for (char& ch : targetBackslashed)
        if (ch == '/')
            ch = '\\';
    Describe(zevtest::Sjis(targetBackslashed), zevtest::Sjis(c.arguments));

    ASSERT_EQ(file_->Save(c.linkPath.c_str(), TRUE), S_OK);

    const std::string written = Linux(c.linkFileBelowC);
    // Checks the exact Linux name, including the UTF-8 form of a Japanese one, before the parser
    // is started on it.
    ASSERT_TRUE(zevtest::Exists(written)) << "expected " << written;
    // A temporary file left behind by Save would be counted here.
    EXPECT_EQ(LinksFolder().size(), 1u) << "nothing but the link is left in the folder";
    auto info = RunLnkInfo(written);
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    EXPECT_EQ(LnkInfoField(info.output, "Local path"), targetBackslashed) << info.output;
    // Empty arguments must be missing from the file; an empty string stored there would be a
    // different result.
    if (c.arguments[0] == '\0')
        EXPECT_EQ(LnkInfoField(info.output, "Command line arguments"), "<absent>") << info.output;
    else
        EXPECT_EQ(LnkInfoField(info.output, "Command line arguments"), c.arguments) << info.output;
    EXPECT_EQ(LnkInfoField(info.output, "Description"), "<absent>") << info.output;
    // A missing target is no error for Save; its size is then recorded as 0.
    EXPECT_EQ(LnkInfoField(info.output, "File size"),
              std::to_string(c.targetExists ? targetContent.size() : 0) + " bytes")
        << info.output;
    // Compares two truth values, so it checks both directions: the time is unset when the target
    // is missing and set when it exists. The next two checks work the same way.
    EXPECT_EQ(LnkInfoField(info.output, "Modification time") == "Not set (0)", !c.targetExists) << info.output;
    EXPECT_EQ(LnkInfoField(info.output, "Creation time") == "Not set (0)", !c.targetExists) << info.output;
    EXPECT_EQ(LnkInfoField(info.output, "File attribute flags") == "0x00000000", !c.targetExists) << info.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAndRead,
    ::testing::Values(
        SaveCase{"NoArguments", "Apps/app.exe", true, "", u"C:\\Links\\App.LNK", "Links/App.LNK"},
        SaveCase{"Arguments", "Apps/app.exe", true, "-mode \"a b\" /x", u"C:\\Links\\App.LNK", "Links/App.LNK"},
        SaveCase{"TargetMissing", "Apps/gone.exe", false, "", u"C:\\Links\\Gone.LNK", "Links/Gone.LNK"},
        // 表 and ソ end in the byte 0x5C in code page 932.
        SaveCase{"Japanese", "表計算ソフト/表示.exe", true, "引数 \"ファイル名\"", u"C:\\Links\\表計算ソフト.LNK",
                 "Links/表計算ソフト.LNK"},
        SaveCase{"DoubledBackslash", "Apps/app.exe", true, "", u"C:\\Links\\\\App.LNK", "Links/App.LNK"},
        SaveCase{"LongestName", "Apps/app.exe", true, "", u"C:\\Links\\" + std::u16string(246, u'n') + u".LNK",
                 "Links/" + std::string(246, 'n') + ".LNK"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that Save must refuse, with the error it has to give.
struct FailCase {
    const char* name;
    std::u16string linkPath;
    HRESULT expected;
};
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFails : public LinkSave, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SaveFails, WithTheErrorAndWithoutWritingAnything)
{
    const FailCase& c = GetParam();
    // Serves the NameOfAFolder case, where the link's name is taken by a folder. In all cases it
    // is also the one entry that must still be there afterwards.
    MakeDirs(Linux("Links/Folder.LNK"));
    // The link itself is complete, so a failure can only be due to the path. The target does not
    // exist, which Save accepts.
    Describe("C:\\Apps\\app.exe", "");

    EXPECT_EQ(file_->Save(c.linkPath.c_str(), TRUE), c.expected);

    EXPECT_EQ(LinksFolder(), std::vector<std::string>{"Folder.LNK"});
    // A failed save must not have made the missing folder on its way.
    EXPECT_FALSE(zevtest::Exists(Linux("NoSuchFolder")));
    EXPECT_EQ(file_->IsDirty(), S_OK) << "a failed save leaves the link unsaved";
}

// PathOf260Units is one unit longer than LongestName above: 9 + 247 + 4 = 260, with no room for
// the NUL. EmptyName is a path of no characters, unlike the null pointer that stands for the
// current file. The emoji is two UTF-16 units, so its path is short and fails for the character
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFails,
    ::testing::Values(FailCase{"MissingFolder", u"C:\\NoSuchFolder\\App.LNK", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
                      // 260 UTF-16 units: one more than the conversion buffer holds.
                      FailCase{"PathOf260Units", u"C:\\Links\\" + std::u16string(247, u'n') + u".LNK",
                               HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)},
                      FailCase{"NameOfAFolder", u"C:\\Links\\Folder.LNK", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
                      FailCase{"EmptyName", u"", E_INVALIDARG},
                      // No code page 932 form, so no Windows path to write to.
                      FailCase{"NameOutsideCodePage", u"C:\\Links\\\U0001F600.LNK",
                               HRESULT_FROM_WIN32(ERROR_INVALID_NAME)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkSave, UnterminatedFullBufferIsTooLongAndNotReadPast)
{
    // Exactly the caller's 260 units, all used: the sanitizer build catches a read past them.
    std::unique_ptr<char16_t[]> buffer(new char16_t[MAX_PATH]);
    // 9 + 260 = 269 units, more than the buffer takes, so the copy below fills all 260 and no NUL
    // gets in.
    std::u16string path = u"C:\\Links\\" + std::u16string(MAX_PATH, u'n');
    std::copy(path.begin(), path.begin() + MAX_PATH, buffer.get());
    Describe("C:\\Apps\\app.exe", "");
    // The same error as for a terminated path that is too long; the caller need not tell the two
    // apart.
    EXPECT_EQ(file_->Save(buffer.get(), TRUE), HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(LinksFolder().empty());
}

TEST_F(LinkSave, SavingAgainReplacesTheLinkWhateverTheCaseOfItsName)
{
    Describe("C:\\Apps\\old.exe", "-old");
    // This first save decides how the name is spelled on disk.
    ASSERT_EQ(file_->Save(u"C:\\Links\\app.lnk", TRUE), S_OK);
    Describe("C:\\Apps\\new.exe", "-new");
    ASSERT_EQ(file_->Save(u"C:\\LINKS\\APP.LNK", TRUE), S_OK);

    // One file under its first spelling: the second save found app.lnk by a match without regard
    // to case and did not add APP.LNK beside it.
    ASSERT_EQ(LinksFolder(), std::vector<std::string>{"app.lnk"});
    auto info = RunLnkInfo(Linux("Links/app.lnk"));
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    // The old name with the new content shows that the file was replaced and not just left alone.
    EXPECT_EQ(LnkInfoField(info.output, "Local path"), "C:\\Apps\\new.exe");
    EXPECT_EQ(LnkInfoField(info.output, "Command line arguments"), "-new");
}

TEST_F(LinkSave, ReadOnlyLinkIsNotReplaced)
{
    Describe("C:\\Apps\\old.exe", "");
    ASSERT_EQ(file_->Save(u"C:\\Links\\App.LNK", TRUE), S_OK);
    // Taken before the second save, so that the bytes can be compared afterwards.
    const std::string before = zevtest::ReadFile(Linux("Links/App.LNK"));
    ASSERT_TRUE(SetFileAttributesA("C:\\Links\\App.LNK", FILE_ATTRIBUTE_READONLY));

    // A changed target makes sure that a replaced file would differ from the saved bytes.
    Describe("C:\\Apps\\new.exe", "");
    EXPECT_EQ(file_->Save(u"C:\\Links\\App.LNK", TRUE), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(zevtest::ReadFile(Linux("Links/App.LNK")), before);
    // The refused save must not leave a temporary file either.
    EXPECT_EQ(LinksFolder().size(), 1u);
}

TEST_F(LinkSave, DescriptionIsWrittenWhenSet)
{
    // SetArguments is not called here: a link can be saved without it.
    ASSERT_EQ(link_->SetPath("C:\\Apps\\app.exe"), S_OK);
    // Handed over in code page 932 and expected back from the parser as UTF-8.
    ASSERT_EQ(link_->SetDescription(zevtest::Sjis("説明").c_str()), S_OK);
    ASSERT_EQ(file_->Save(u"C:\\Links\\App.LNK", TRUE), S_OK);
    auto info = RunLnkInfo(Linux("Links/App.LNK"));
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    EXPECT_EQ(LnkInfoField(info.output, "Description"), "説明");
}

// Follows one link through its states: no file, saved as a copy, saved and remembered, changed,
// saved again. The second argument of Save decides whether the link takes on the file's name.
TEST_F(LinkSave, RemembersTheFileOnlyWhenAsked)
{
    Describe("C:\\Apps\\app.exe", "");
    LPOLESTR name = nullptr;
    // S_FALSE means that the link has no current file.
    EXPECT_EQ(file_->GetCurFile(&name), S_FALSE);
    // A null path stands for the current file, so it is an error until one has been remembered.
    EXPECT_EQ(file_->Save(nullptr, TRUE), E_INVALIDARG) << "no file to save to yet";

    // With FALSE the file is written, but the link stays dirty and without a name, as the next two
    // checks show.
    ASSERT_EQ(file_->Save(u"C:\\Links\\Once.LNK", FALSE), S_OK);
    EXPECT_EQ(file_->IsDirty(), S_OK);
    EXPECT_EQ(file_->GetCurFile(&name), S_FALSE);

    ASSERT_EQ(file_->Save(u"C:\\Links\\Kept.LNK", TRUE), S_OK);
    // A remembered save clears the dirty state; here S_FALSE means "no changes".
    EXPECT_EQ(file_->IsDirty(), S_FALSE);
    ASSERT_EQ(file_->GetCurFile(&name), S_OK);
    EXPECT_EQ(std::u16string(name), u"C:\\Links\\Kept.LNK");
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(name);  // the caller frees it with the task allocator
    allocator->Release();

    // A setter marks the link as changed again.
    ASSERT_EQ(link_->SetArguments("-again"), S_OK);
    EXPECT_EQ(file_->IsDirty(), S_OK);
    // Now the null path works and goes to Kept.LNK, whose new arguments are read back below.
    ASSERT_EQ(file_->Save(nullptr, TRUE), S_OK);
    auto info = RunLnkInfo(Linux("Links/Kept.LNK"));
    EXPECT_EQ(LnkInfoField(info.output, "Command line arguments"), "-again") << info.output;
}

// Every call of the shortcut step can be made to fail, with the error armed.
TEST_F(LinkSave, ArmedFaultsFailEachCall)
{
    // None of the other tests in this group expects this code, so seeing it means the armed fault
    // produced it. The cast is needed because the literal does not fit a signed 32-bit number.
    const HRESULT kError = static_cast<HRESULT>(0x80070020);  // sharing violation
    // Pairs the name a fault is armed under with a call that should trip it. The lambdas use the
    // fixture's link, so they are run within this test.
    struct {
        const char* api;
        std::function<HRESULT()> call;
    } cases[] = {
        {"IShellLinkA::SetPath", [&] { return link_->SetPath("C:\\Apps\\app.exe"); }},
        {"IShellLinkA::SetDescription", [&] { return link_->SetDescription(""); }},
        {"IShellLinkA::SetArguments", [&] { return link_->SetArguments("-x"); }},
        {"IPersistFile::Save", [&] { return file_->Save(u"C:\\Links\\App.LNK", TRUE); }},
        {"IShellLinkA::QueryInterface",
         [&] {
             // A non-null dummy, so that the check below proves the failing call cleared the
             // pointer.
             void* other = reinterpret_cast<void*>(1);
             HRESULT hr = link_->QueryInterface(IID_IPersistFile, &other);
             EXPECT_EQ(other, nullptr);
             return hr;
         }},
        {"CoCreateInstance",
         [] {
             // The call fails, so there is no object to release.
             void* object = nullptr;
             return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object);
         }},
    };
    // Runs before a fault is armed, so that Save has a complete link and fails only because of the
    // fault.
    Describe("C:\\Apps\\app.exe", "");
    for (auto& c : cases) {
        SCOPED_TRACE(c.api);
        // One fault at a time, used up by the call right below it, so the cases do not affect each
        // other.
        zev::posix::InjectFault(c.api, static_cast<uint32_t>(kError));
        EXPECT_EQ(c.call(), kError);
    }
    // The failed Save must not have created a file.
    EXPECT_TRUE(LinksFolder().empty());
    // Disarmed after one failure: the save works again.
    EXPECT_EQ(file_->Save(u"C:\\Links\\App.LNK", TRUE), S_OK);
}

}  // namespace
