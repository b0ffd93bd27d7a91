// CopyFileA with a file as its own target, by its name or by another
// spelling of it (case, a "." step): the copy opens the source for reading
// and then the target for writing with no sharing, which the source's open
// refuses, so it fails with ERROR_SHARING_VIOLATION and the file keeps its
// contents. With bFailIfExists it fails first, with ERROR_FILE_EXISTS.
#include <gtest/gtest.h>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

using CopyOntoItself = ScratchFolderTest;

TEST_F(CopyOntoItself, FailsAndLeavesTheFile)
{
    MakeFile("Same.txt", "the only copy");
    struct Case {
        const char* target;
        BOOL failIfExists;
        DWORD error;
    } const cases[] = {
        {"Same.txt", FALSE, ERROR_SHARING_VIOLATION},
        {"SAME.TXT", FALSE, ERROR_SHARING_VIOLATION},
        {".\\same.txt", FALSE, ERROR_SHARING_VIOLATION},
        {"Same.txt", TRUE, ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.failIfExists ? ", fail if it exists" : ""));
        SetLastError(0);
        EXPECT_DOCUMENTED(CopyFileA(Path("Same.txt").c_str(), Path(c.target).c_str(), c.failIfExists), FALSE);
        EXPECT_DOCUMENTED(GetLastError(), static_cast<DWORD>(c.error));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(Path("Same.txt"), &bytes));
        EXPECT_DOCUMENTED(bytes, std::string("the only copy"));
    }
}

}  // namespace
}  // namespace conformance
