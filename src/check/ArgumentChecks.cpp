// The checks of a line's arguments: their quotes and separators, how many
// the keyword reads, and what each keyword's arguments must be.
#include <string>
#include <string_view>

#include "check/CheckText.h"
#include "check/ScriptChecker.h"
#include "plan/SplitArguments.h"

// Arguments are counted from 1, so k must be at least 1. One past the last keeps an empty text and
// gets the column just after the arguments, so callers can ask for an argument the line lacks.
// With the arguments "a b" at column 4, Get(2) is "b" at column 6, and Get(3) is empty at column
// 7.
CScriptChecker::Argument CScriptChecker::LineArguments::Get(int k) const
{
    Argument a;
    if (k <= m_slots)
        a.m_text = m_pieces[k - 1];
    // The text is bounded by m_slots but the column by the size of m_starts, so neither array is
    // read beyond its own end.
    a.m_column = k <= static_cast<int>(m_starts.size()) ? m_column + m_starts[k - 1] : m_end;
    return a;
}

// Runs the checks from the raw bytes to the meaning of each argument: quotes and tabs first, then
// the split, full-width spaces, the argument count, and last the rules of the keyword. The result
// is the number of files a CP source matches, and -1 for other keywords or when the checks stop
// early.
int CScriptChecker::CheckArguments(long long number, const ScriptKeyword& entry, const CDbcsString& argumentText,
                                   int argumentColumn)
{
    // A view into argumentText's own buffer: it holds only while that string lives unchanged.
    const std::string_view bytes = argumentText.GetBuffer();
    CheckQuotesAndTabs(number, bytes, argumentColumn);

    LineArguments args;
    args.m_pieces = SplitArguments(argumentText, &args.m_slots, &args.m_starts);
    args.m_column = argumentColumn;
    // The column just after the last argument byte, where findings about missing arguments point.
    args.m_end = argumentColumn + static_cast<int>(bytes.size());
    // True only for a full-width space in a key or a path. The later checks would then judge a
    // wrongly split line, so they are skipped, and a CP line gives no count of files either.
    if (CheckFullWidthSpaces(number, entry, bytes, argumentColumn, args.m_starts, args.m_pieces.get()))
        return -1;
    // Kept for the SHORTCUT case below, so that a link without a name is not also measured for its
    // length.
    const bool nameless = CheckArgumentCount(number, entry, args);

    // OP_NONE is the kind of a REG line, which sets a target and is no operation itself.
    switch (entry.m_kind) {
    case OP_NONE:
        CheckRegArguments(number, args);
        break;
    case OP_RM:
        CheckRmArguments(number, entry, args);
        break;
    case OP_MKDIR:
        CheckMkdirArguments(number, entry, args);
        break;
    case OP_CP:
        return CheckCpArguments(number, entry, args);
    case OP_SHORTCUT:
        CheckShortcutArguments(number, entry, args, nameless);
        break;
    default:
        break;
    }
    return -1;
}

// A double quote and a tab are never the second byte of a double-byte
// character: bytes are searched. A tab is outside quotes when an even
// number of them stands before it.
void CScriptChecker::CheckQuotesAndTabs(long long number, std::string_view bytes, int argumentColumn)
{
    // One pass finds both. For a, a tab, a quote and b, the tab at offset 1 has no quote before it
    // and is recorded; the one quote, at offset 2, makes the count odd and is reported.
    int quotes = 0;
    int lastQuote = -1;
    int tabAt = -1;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '"') {
            quotes++;
            // With an odd count the last quote is the one without a partner: in "a" "b the quotes
            // stand at 0, 2 and 4, and 4 is reported.
            lastQuote = static_cast<int>(i);
        } else if (bytes[i] == '\t' && quotes % 2 == 0 && tabAt < 0) {
            // Only the first such tab is kept, so a line gets at most one finding for tabs.
            tabAt = static_cast<int>(i);
        }
    }
    if (quotes % 2 != 0)
        Report(number, argumentColumn + lastQuote, Severity::kWarning, "unbalanced-quote",
               "an unbalanced double quote: everything after it, spaces included, is one argument");
    if (tabAt >= 0)
        Report(number, argumentColumn + tabAt, Severity::kWarning, "tab-in-arguments",
               "a tab between arguments: the updater separates them only by spaces");
}

// Arguments missing, left over or empty where the keyword needs one. True
// for a SHORTCUT without its name, whose other findings say less.
bool CScriptChecker::CheckArgumentCount(long long number, const ScriptKeyword& entry, const LineArguments& args)
{
    // What the keyword reads against what the line has; slots may be smaller or larger than read.
    const int read = entry.m_slotsRead;
    const int slots = args.m_slots;
    const std::string name = entry.m_name;
    // A SHORTCUT without its name: most often the empty arguments "" left out.
    const bool nameless = entry.m_kind == OP_SHORTCUT && args.Get(3).m_text.GetLength() == 0;
    if (nameless) {
        // Used only when there are two arguments: the second is then taken for the name and moved
        // to third place. SHORTCUT app.exe "Photo Tool" gives SHORTCUT app.exe "" "Photo Tool".
        std::string fix = "SHORTCUT " + ShowText(args.Get(1).m_text.GetBuffer()) + " \"\" \"" +
                          ShowText(args.Get(slots == 2 ? 2 : 3).m_text.GetBuffer()) + "\"";
        // A third argument that is there but empty is pointed at itself; a missing one at the end
        // of the line's arguments.
        Report(number, slots >= 3 ? args.Get(3).m_column : args.m_end, Severity::kError, "shortcut-no-name",
               slots == 2 ? "SHORTCUT reads program, arguments and name: " + ShowQuoted(args.Piece(2).GetBuffer()) +
                                " is read as the arguments and the shortcut gets no name (forgot \"\"?); write " + fix
                          : std::string("the shortcut has no name: the updater makes a nameless .LNK in the Start "
                                        "menu"));
    } else if (slots < read) {
        // Only the first missing argument is named. The names are indexed from 0, so
        // m_slotNames[slots] belongs to argument slots + 1: for CP files\app.exe, slots is 1 and
        // argument 2, the destination, is reported.
        Report(number, args.m_end, Severity::kWarning, "missing-argument",
               name + " reads " + std::to_string(read) + " arguments: argument " + std::to_string(slots + 1) + " (" +
                   entry.m_slotNames[slots] + ") is missing and read as empty" +
                   (entry.m_kind == OP_CP ? " (write \"\" for the install folder itself)" : ""));
    }
    // Empty extra arguments are passed over and the first with text ends the loop. SHORTCUT
    // app.exe "" Photo Tool reads 3, so argument 4, Tool, is reported.
    for (int k = read + 1; k <= slots; k++) {
        if (args.Piece(k).GetLength() > 0) {
            Report(number, args.Get(k).m_column, Severity::kWarning, "extra-argument",
                   "argument " + std::to_string(k) + " " + ShowQuoted(args.Piece(k).GetBuffer()) + " is ignored: " +
                       name + " reads " + std::to_string(read) + " (a name with spaces needs double quotes)");
            break;
        }
    }
    // The first argument is a key, a pattern, a folder or a program.
    if (slots >= 1 && args.Piece(1).GetLength() == 0)
        Report(number, args.Get(1).m_column, Severity::kWarning, "empty-argument",
               "argument 1 (" + std::string(entry.m_slotNames[0]) + ") of " + name + " is empty");
    return nameless;
}

// Only a name that is present but empty is reported here; a missing one already has its finding
// from CheckArgumentCount, as has an empty key.
void CScriptChecker::CheckRegArguments(long long number, const LineArguments& args)
{
    // The name the dialog lists a program by.
    if (args.m_slots >= 2 && args.Piece(2).GetLength() == 0)
        Report(number, args.Get(2).m_column, Severity::kWarning, "empty-argument",
               "argument 2 (name) of REG is empty: the dialog lists the program without a name, and the user "
               "cannot tell what is updated");
    CheckRegKey(number, args.Get(1));
}

// The pattern is checked as a path below the install folder, for its length there, and for taking
// every file of a folder.
void CScriptChecker::CheckRmArguments(long long number, const ScriptKeyword& entry, const LineArguments& args)
{
    const Argument pattern = args.Get(1);
    CheckPath(number, entry.m_slotNames[0], pattern, false, OP_RM);
    // Lengths are counted in bytes, not characters: the install folder's and the pattern's added.
    CheckLength(number, pattern.m_column, entry.m_slotNames[0],
                m_options.m_installDirBytes + pattern.m_text.GetLength());
    // The last part of the pattern: * or *.* takes every file there.
    const std::string text = pattern.m_text.GetBuffer();
    const size_t cut = text.find_last_of("\\/");
    const std::string last = text.substr(cut == std::string::npos ? 0 : cut + 1);
    if (last == "*" || last == "*.*")
        Report(number, pattern.m_column, Severity::kWarning, "delete-all",
               "RM " + ShowText(text) + " deletes every file in " +
                   (cut == std::string::npos ? std::string("the install folder") : ShowText(text.substr(0, cut + 1))) +
                   ", the user's own files too: name the files to delete (RM *.bak)");
}

// Beyond the path and length checks an RM pattern gets too, a folder must hold no wildcard and is
// checked against the folders made so far.
void CScriptChecker::CheckMkdirArguments(long long number, const ScriptKeyword& entry, const LineArguments& args)
{
    const Argument folder = args.Get(1);
    CheckPath(number, entry.m_slotNames[0], folder, false, OP_MKDIR);
    CheckLength(number, folder.m_column, entry.m_slotNames[0], m_options.m_installDirBytes + folder.m_text.GetLength());
    CheckNoWildcard(number, "MKDIR", folder);
    CheckFolderMade(number, "MKDIR", folder, false);
}

// The files the source matches, as CheckSource counts them.
int CScriptChecker::CheckCpArguments(long long number, const ScriptKeyword& entry, const LineArguments& args)
{
    const Argument source = args.Get(1);
    const Argument destination = args.Get(2);
    CheckNoWildcard(number, "CP", destination);
    // Counted in characters, because the last character is wanted and not the last byte: the
    // second byte of a double-byte character can have the value of a backslash.
    const int chars = destination.m_text.GetCharCount();
    // A destination that ends in / gets no cp-destination finding, and neither does an empty one,
    // which means the install folder itself.
    const bool slashEnd = chars > 0 && destination.m_text.GetAt(chars - 1).IsCode('/');
    if (chars > 0 && !slashEnd && !destination.m_text.GetAt(chars - 1).IsCode('\\'))
        Report(number, destination.m_column, Severity::kWarning, "cp-destination",
               "the destination " + ShowQuoted(destination.m_text.GetBuffer()) +
                   " does not end in a backslash: each file name is glued to it (" +
                   ShowText(destination.m_text.GetBuffer()) + "NAME)");
    CheckPath(number, entry.m_slotNames[0], source, true, OP_CP);
    CheckPath(number, entry.m_slotNames[1], destination, false, OP_CP);
    CheckFolderMade(number, "CP", destination, true);
    // CheckSource fills this in; it is used only when at least one file matched.
    int longestName = 0;
    const int matches = CheckSource(number, source, &longestName);
    if (matches > 0)
        CheckLength(number, destination.m_column, "destination",
                    m_options.m_installDirBytes + destination.m_text.GetLength() + longestName);
    // CheckArguments hands this count on to its own caller.
    return matches;
}

void CScriptChecker::CheckShortcutArguments(long long number, const ScriptKeyword& entry, const LineArguments& args,
                                            bool nameless)
{
    // The second argument, the shortcut's arguments, is free text and gets no check of its own
    // here.
    const Argument program = args.Get(1);
    const Argument linkName = args.Get(3);
    CheckPath(number, entry.m_slotNames[0], program, false, OP_SHORTCUT);
    CheckLength(number, program.m_column, entry.m_slotNames[0],
                m_options.m_installDirBytes + program.m_text.GetLength());
    CheckShortcutName(number, linkName);
    // The link: the Programs folder, a backslash, the name and ".LNK".
    const long long link = kAssumedProgramsDirBytes + 1 + linkName.m_text.GetLength() + 4;
    // The backslash and .LNK add 5 bytes, so a name of 10 bytes makes the link 15 bytes longer
    // than the Programs folder. A nameless link is left out, as its missing name is already
    // reported.
    if (!nameless && link > kLongestPath)
        Report(number, linkName.m_column, Severity::kWarning, "max-path",
               "the shortcut's file in the Start menu makes " + std::to_string(link) +
                   " bytes, more than Windows takes (" + std::to_string(kLongestPath) + ") with a Programs folder of " +
                   std::to_string(kAssumedProgramsDirBytes) + " bytes");
}
