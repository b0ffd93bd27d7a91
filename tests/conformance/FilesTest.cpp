// Files: CreateFileA's dispositions and share modes, DeleteFileA, CopyFileA,
// CreateDirectoryA and the attributes, each with the last error Windows
// documents for it (learn.microsoft.com, fileapi.h / winbase.h pages).
#include <gtest/gtest.h>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

class Files : public ScratchFolderTest {
protected:
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition)
    {
        return CreateFileA(Path(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
};

// CreateFileA, dwCreationDisposition: CREATE_NEW fails with ERROR_FILE_EXISTS
// on an existing file; CREATE_ALWAYS and OPEN_ALWAYS succeed on one and set
// ERROR_ALREADY_EXISTS, and set the last error to 0 when they create it;
// OPEN_EXISTING and TRUNCATE_EXISTING fail with ERROR_FILE_NOT_FOUND on a
// missing file.
struct DispositionCase {
    const char* label;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    const char* contentAfter;  // of an existing "old" file; nullptr when none
};

TEST_F(Files, DispositionsSetTheDocumentedResultAndLastError)
{
    const DispositionCase cases[] = {
        {"CREATE_NEW, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {"CREATE_NEW, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"CREATE_ALWAYS, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"CREATE_ALWAYS, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {"OPEN_ALWAYS, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"OPEN_ALWAYS, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {"OPEN_EXISTING, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"OPEN_EXISTING, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {"TRUNCATE_EXISTING, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"TRUNCATE_EXISTING, existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int n = 0;
    for (const DispositionCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string name = "d";
        name += std::to_string(n++);
        if (c.exists)
            MakeFile(name, "old");
        SetLastError(0xDEAD);
        HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        DWORD error = GetLastError();
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_EQ(error, c.lastError);
        std::string content;
        EXPECT_EQ(ReadWholeFile(Path(name), &content), c.contentAfter != nullptr);
        if (c.contentAfter) {
            EXPECT_EQ(content, c.contentAfter);
        }
    }
}

TEST_F(Files, AMissingFolderInThePathIsPathNotFound)
{
    SetLastError(0);
    EXPECT_EQ(Open("nofolder\\f.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Open("nofolder\\f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// "Creating and Opening Files": a second open succeeds only when its access is
// allowed by the share mode of every open handle and its own share mode
// allows the access of every open handle; otherwise ERROR_SHARING_VIOLATION.
struct ShareCase {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool opens;
};

TEST_F(Files, ShareModesDecideASecondOpen)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const ShareCase cases[] = {
        {R, SR, R, SR, true},   {R, SR, W, SRW, false}, {R, 0, R, SRW, false},
        {W, SRW, R, SR, false}, {W, SRW, R, SRW, true}, {RW, SRW, RW, SRW, true},
        {R, SRW, W, SR, true},  {W, SW, W, SW, true},   {R, SR | SW, R, SW, false},
    };
    MakeFile("shared.txt", "data");
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "first " << c.firstAccess << "/" << c.firstShare << ", second "
                                        << c.secondAccess << "/" << c.secondShare);
        HANDLE first = Open("shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HandleCloser closeFirst(first);
        HANDLE second = Open("shared.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
        DWORD error = GetLastError();
        HandleCloser closeSecond(second);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
        if (!c.opens) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
    }
}

TEST_F(Files, AClosedHandleNoLongerBlocks)
{
    MakeFile("shared.txt", "data");
    HANDLE first = Open("shared.txt", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    CloseHandle(first);
    HANDLE again = Open("shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    HandleCloser close(again);
}

// DeleteFile: "If an application attempts to delete a file that does not
// exist, the DeleteFile function fails with ERROR_FILE_NOT_FOUND. If the file
// is a read-only file, the function fails with ERROR_ACCESS_DENIED."
TEST_F(Files, DeleteFileRefusesMissingReadOnlyAndOpenFiles)
{
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA(Path("missing.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(DeleteFileA(Path("nofolder\\missing.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    MakeFile("ro.txt");
    ASSERT_TRUE(SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA(Path("ro.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(GetFileAttributesA(Path("ro.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    // A folder is not a file: access denied, and the folder stays.
    MakeFolder("sub");
    EXPECT_FALSE(DeleteFileA(Path("sub").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Open without FILE_SHARE_DELETE: the delete is a sharing violation.
    MakeFile("open.txt");
    HANDLE h = Open("open.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(Path("open.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);

    EXPECT_TRUE(DeleteFileA(Path("open.txt").c_str()));
    EXPECT_EQ(GetFileAttributesA(Path("open.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// CopyFile: "If this parameter is TRUE and the new file specified by
// lpNewFileName already exists, the function fails. If this parameter is
// FALSE and the new file already exists, the function overwrites the existing
// file and succeeds." "This function fails with ERROR_ACCESS_DENIED if the
// destination file already exists and has the FILE_ATTRIBUTE_HIDDEN or
// FILE_ATTRIBUTE_READONLY attribute set." "File attributes for the existing
// file are copied to the new file."
TEST_F(Files, CopyFileOverwritesOnlyWhenAllowed)
{
    MakeFile("src.txt", "new content");
    MakeFile("dst.txt", "old");

    EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("dst.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(Path("dst.txt"), &content));
    EXPECT_EQ(content, "old");

    EXPECT_TRUE(CopyFileA(Path("src.txt").c_str(), Path("dst.txt").c_str(), FALSE));
    ASSERT_TRUE(ReadWholeFile(Path("dst.txt"), &content));
    EXPECT_EQ(content, "new content");

    EXPECT_TRUE(CopyFileA(Path("src.txt").c_str(), Path("fresh.txt").c_str(), TRUE));
    ASSERT_TRUE(ReadWholeFile(Path("fresh.txt"), &content));
    EXPECT_EQ(content, "new content");
}

TEST_F(Files, CopyFileReportsAMissingSourceOrFolder)
{
    MakeFile("src.txt");
    EXPECT_FALSE(CopyFileA(Path("missing.txt").c_str(), Path("dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileA(Path("src.txt").c_str(), Path("nofolder\\dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, CopyFileRefusesAReadOnlyDestination)
{
    MakeFile("src.txt", "new");
    MakeFile("ro.txt", "old");
    ASSERT_TRUE(SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    SetLastError(0);
    BOOL copied = CopyFileA(Path("src.txt").c_str(), Path("ro.txt").c_str(), FALSE);
    DWORD error = copied ? 0 : GetLastError();
    std::string content;
    ASSERT_TRUE(ReadWholeFile(Path("ro.txt"), &content));
    EXPECT_DOCUMENTED_OR_KNOWN(copied, FALSE, Difference::WineRootWritesReadOnlyFiles);
    EXPECT_DOCUMENTED_OR_KNOWN(error, static_cast<DWORD>(ERROR_ACCESS_DENIED), Difference::WineRootWritesReadOnlyFiles);
    EXPECT_DOCUMENTED_OR_KNOWN(content, std::string("old"), Difference::WineRootWritesReadOnlyFiles);
}

TEST_F(Files, CopyFileCarriesTheReadOnlyAttribute)
{
    MakeFile("src.txt", "x");
    ASSERT_TRUE(SetFileAttributesA(Path("src.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFileA(Path("src.txt").c_str(), Path("dst.txt").c_str(), FALSE));
    DWORD attributes = GetFileAttributesA(Path("dst.txt").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY) << std::hex << attributes;
}

// CreateDirectory: ERROR_ALREADY_EXISTS when the folder exists,
// ERROR_PATH_NOT_FOUND when an intermediate folder is missing.
TEST_F(Files, CreateDirectoryErrors)
{
    EXPECT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryA(Path("SUB").c_str(), nullptr)) << "names differ in case only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryA(Path("a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    MakeFile("file");
    EXPECT_FALSE(CreateDirectoryA(Path("file").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    DWORD attributes = GetFileAttributesA(Path("sub").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// GetFileAttributes fails with INVALID_FILE_ATTRIBUTES; the read-only
// attribute set with SetFileAttributes reads back and clears again.
TEST_F(Files, AttributesReadBackAndReportMissingNames)
{
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(Path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(Path("nofolder\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SetFileAttributesA(Path("missing").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    MakeFile("f.txt");
    DWORD plain = GetFileAttributesA(Path("f.txt").c_str());
    ASSERT_NE(plain, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(plain & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) << std::hex << plain;

    ASSERT_TRUE(SetFileAttributesA(Path("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    DWORD readOnly = GetFileAttributesA(Path("F.TXT").c_str());
    EXPECT_TRUE(readOnly & FILE_ATTRIBUTE_READONLY) << std::hex << readOnly;
    // CreateFile: a read-only file cannot be opened for writing (ERROR_ACCESS_DENIED).
    SetLastError(0);
    HANDLE h = CreateFileA(Path("f.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD error = GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    EXPECT_DOCUMENTED_OR_KNOWN(h == INVALID_HANDLE_VALUE, true, Difference::WineRootWritesReadOnlyFiles);
    EXPECT_DOCUMENTED_OR_KNOWN(error, static_cast<DWORD>(ERROR_ACCESS_DENIED), Difference::WineRootWritesReadOnlyFiles);

    ASSERT_TRUE(SetFileAttributesA(Path("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    DWORD normal = GetFileAttributesA(Path("f.txt").c_str());
    EXPECT_FALSE(normal & FILE_ATTRIBUTE_READONLY) << std::hex << normal;
    EXPECT_TRUE(DeleteFileA(Path("f.txt").c_str()));
}

// Naming Files: trailing periods of a name are removed, so "name." is "name".
TEST_F(Files, ATrailingDotNamesTheSameFile)
{
    MakeFile("trail.", "t");
    std::string content;
    EXPECT_TRUE(ReadWholeFile(Path("trail"), &content));
    EXPECT_EQ(content, "t");
    EXPECT_NE(GetFileAttributesA(Path("trail...").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace conformance
