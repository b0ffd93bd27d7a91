// What the suite expects is what Windows documents. An implementation that is
// known to do otherwise is listed here, in this one table, with the reason;
// a case names the entry in EXPECT_DOCUMENTED, still runs, and reports the
// value it saw instead of failing. An unlisted difference fails the case.
// The Linux host never has an entry: where it differs, the host is fixed.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace conformance {

enum class Implementation { LinuxHost, Wine, Windows };

// The implementation this build of the suite runs on (implementation/*.cpp).
Implementation CurrentImplementation();
const char* ImplementationName(Implementation implementation);

enum class Difference {
    None,
    WineStarDotMatchesAll,
    WineFileIsNotADirectory,
    WineRootWritesReadOnlyFiles,
    WineQuestionMarkNeedsACharacter,
    WineLnkStringsEndInNul,
    WineModuleNameNotTerminated,
    WineUtf8AcceptsUsedDefaultChar,
    WineUtf8AcceptsOtherFlags,
    WineEditLimitIs30000,
};

struct KnownDifference {
    Difference id;
    Implementation where;
    const char* why;
};

// The list. Keep each reason short and checkable.
inline constexpr KnownDifference kKnownDifferences[] = {
    {Difference::WineStarDotMatchesAll, Implementation::Wine,
     "Wine's FindFirstFile turns a pattern ending in \"*.\" into \"*\" and so matches every name; "
     "Windows matches only names without an extension (DOS_STAR DOS_DOT)."},
    {Difference::WineFileIsNotADirectory, Implementation::Wine,
     "Wine reports ERROR_INVALID_NAME for a search below a file; Windows reports ERROR_DIRECTORY "
     "(\"The directory name is invalid\")."},
    {Difference::WineRootWritesReadOnlyFiles, Implementation::Wine,
     "Wine keeps the read-only attribute as the Unix write permission, which root does not obey: "
     "run as root, CopyFileA overwrites and CreateFileA opens for writing a read-only file that "
     "Windows refuses with ERROR_ACCESS_DENIED (as another user Wine refuses too)."},
    {Difference::WineQuestionMarkNeedsACharacter, Implementation::Wine,
     "Wine's '?' always takes one character; Windows' '?' before a dot or at the end may match "
     "nothing (DOS_QM)."},
    {Difference::WineLnkStringsEndInNul, Implementation::Wine,
     "Wine's IPersistFile::Save counts and writes a NUL after each string of a .LNK file (so an empty "
     "description is written as one NUL); [MS-SHLLINK] says the strings are not NUL-terminated."},
    {Difference::WineModuleNameNotTerminated, Implementation::Wine,
     "Wine's GetModuleFileNameA truncates a long name without a NUL, as Windows XP did; from Windows "
     "Vista on the truncated name ends in a NUL."},
    {Difference::WineUtf8AcceptsUsedDefaultChar, Implementation::Wine,
     "Wine's WideCharToMultiByte accepts lpUsedDefaultChar with CP_UTF8; Windows fails with "
     "ERROR_INVALID_PARAMETER."},
    {Difference::WineUtf8AcceptsOtherFlags, Implementation::Wine,
     "Wine's MultiByteToWideChar converts UTF-8 with flags such as MB_PRECOMPOSED; Windows allows only 0 or "
     "MB_ERR_INVALID_CHARS for UTF-8 and fails with ERROR_INVALID_FLAGS."},
    {Difference::WineEditLimitIs30000, Implementation::Wine,
     "Wine's edit control starts with a text limit of 30,000 characters; Windows documents 32,767 before "
     "EM_SETLIMITTEXT."},
};

// Records a difference that was seen (printed at the end of the run).
void ReportKnownDifference(Difference id, const std::string& what, const std::string& observed,
                           const std::string& documented);
const KnownDifference* FindKnownDifference(Difference id);

template <class T>
void CheckDocumented(const char* file, int line, const char* what, const T& observed, const T& documented,
                     Difference id)
{
    if (observed == documented)
        return;
    const std::string seen = ::testing::PrintToString(observed);
    const std::string want = ::testing::PrintToString(documented);
    const KnownDifference* known = FindKnownDifference(id);
    if (known && known->where == CurrentImplementation()) {
        ReportKnownDifference(id, what, seen, want);
        return;
    }
    ADD_FAILURE_AT(file, line) << what << "\n  observed:   " << seen << "\n  documented: " << want << "\n  on "
                               << ImplementationName(CurrentImplementation());
}

}  // namespace conformance

// EXPECT_DOCUMENTED(observed, documented) checks a value against Windows'
// documented behaviour; EXPECT_DOCUMENTED_OR_KNOWN also accepts, and reports,
// the listed difference `id` on the implementation it is listed for.
#define EXPECT_DOCUMENTED(observed, documented)                                                                        \
    ::conformance::CheckDocumented(__FILE__, __LINE__, #observed, (observed), (documented),                            \
                                   ::conformance::Difference::None)
#define EXPECT_DOCUMENTED_OR_KNOWN(observed, documented, id)                                                           \
    ::conformance::CheckDocumented(__FILE__, __LINE__, #observed, (observed), (documented), id)
