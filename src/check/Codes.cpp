/*
 * Holds the table of finding codes and makes two texts from it: the full explanation of one code
 * and a Markdown table of them all. A finding carries only its code's id, and FindFindingCode
 * leads from that id to the row with the severities, the reason and the examples. ExplainCode sets
 * the examples as indented lines through Indented, while CodesMarkdownTable passes them through
 * Cell so that they fit in a table row. The table is constant and the functions only read it, so
 * they can be called in any order.
 */
#include "check/Codes.h"

// A row holds the id, the severities, the meaning, the reason, a wrong example and a right one.
// Ids must be unique, as the lookup stops at the first match. The severities are searched for the
// word "error" or "warning", so "warning or error" allows both. Bytes that cannot be shown are
// written in angle brackets, such as <tab> or <NUL>, and a line break in an example starts a new
// script line. A literal is closed after an escape such as \x80 when the next letter could be read
// as a hex digit: the f of files would otherwise join the escape.
const FindingCode kFindingCodes[] = {
    // Lines the updater ignores.
    {"unknown-keyword", "error", "The line begins with a word that is not REG, RM, CP, MKDIR or SHORTCUT.",
     "The updater passes over such a line without a word: the file it was meant to copy or delete is left as it "
     "was. A keyword in full-width letters (\xEF\xBC\xA3\xEF\xBC\xB0) is no keyword either. Comments are lines "
     "that begin with ;, # or //, or with the word REM.",
     "CPY files\\app.exe \"\"", "CP files\\app.exe \"\""},
    {"no-space", "error", "A keyword stands alone on its line, without the space that ends it.",
     "The keyword is the text before the first space; a line without one has no keyword, and the updater ignores "
     "it.",
     "RM", "RM *.bak"},
    {"tab-after-keyword", "error", "A tab, not a space, follows the keyword.",
     "Only a space ends the keyword: with a tab the whole first word is no keyword, and the updater ignores the "
     "line.",
     "MKDIR<tab>plugins", "MKDIR plugins"},
    {"leading-space", "error", "The line begins with a space or a tab.",
     "The keyword is the text before the first space, which here is nothing: the updater ignores the line.",
     "  CP files\\app.exe \"\"", "CP files\\app.exe \"\""},
    {"fullwidth-space", "warning or error",
     "A full-width space (U+3000, bytes 0x81 0x40) outside double quotes, where an ASCII space was meant.",
     "The updater ends the keyword and separates arguments only at ASCII spaces (0x20); a Japanese input method "
     "often types the full-width one. Before or after the keyword the line has no keyword and is ignored; in a "
     "key or a path it becomes part of the name, which then names nothing (both errors); in a name or a "
     "description it may be meant, and is a warning unless the text is quoted.",
     "CP\xE3\x80\x80"
     "files\\app.exe \"\"\n"
     "RM old.txt\xE3\x80\x80"
     "old.bak",
     "CP files\\app.exe \"\"\nRM old.txt\nRM old.bak"},
    {"before-first-reg", "error", "An RM, CP, MKDIR or SHORTCUT line comes before the first REG line.",
     "Operations belong to the program named by the REG line above them; before the first one there is none, and "
     "the updater ignores the line.",
     "RM old.txt\nREG Software\\Zev\\App App \"\"", "REG Software\\Zev\\App App \"\"\nRM old.txt"},
    {"nul-byte", "error", "The line holds a NUL byte (0x00).",
     "The updater ignores a line with a NUL byte as a whole: read up to the NUL it would be another command. Such "
     "bytes come from saving the script as UTF-16 or from a binary file.",
     "RM *<NUL>.bak", "RM *.bak"},
    {"line-too-long", "error", "The line is longer than 1023 bytes.",
     "The updater reads lines into a buffer of 1023 bytes and ignores a line that does not fit, rather than run "
     "the pieces as separate commands.",
     "CP files\\<1100 characters>.exe \"\"", "CP files\\app.exe \"\""},
    {"ignored-reg", "error", "A REG line that the updater ignores: it holds a NUL byte or is over 1023 bytes.",
     "The program of that REG line is never listed nor updated, and the operations after it, up to the next REG "
     "line, are not run for it.",
     "REG Software\\Zev\\App App <NUL>", "REG Software\\Zev\\App App \"\""},
    {"eof-byte", "error", "A byte 0x1A (Ctrl-Z) ends the script before its last line.",
     "In text mode 0x1A is the end of the file: the updater never reads the lines after it.",
     "RM old.txt\n<0x1A>CP files\\app.exe \"\"", "RM old.txt\nCP files\\app.exe \"\""},
    // The file as a whole.
    {"cr-line-ends", "error", "The lines end in CR alone (old Mac line ends), with no LF anywhere.",
     "The updater splits lines at LF: the whole file is one line, and nothing in it runs.",
     "REG Software\\Zev\\App App \"\"<CR>CP files\\app.exe \"\"<CR>",
     "REG Software\\Zev\\App App \"\"<CR><LF>CP files\\app.exe \"\"<CR><LF>"},
    {"utf-8", "error", "The file is UTF-8 (with or without a byte order mark), not code page 932.",
     "The updater reads Shift-JIS (code page 932): Japanese names and paths in UTF-8 are different bytes, so "
     "shortcuts get garbled names and paths name no file. A byte order mark also hides the keyword of the first "
     "line, which is then ignored.",
     "(the file saved as UTF-8)",
     "(the file saved as Shift-JIS: iconv -f UTF-8 -t CP932 UPDATE > UPDATE.sjis, without the byte order mark)"},
    {"no-line-end", "warning", "The last line has no line end.",
     "The updater reads it, but an editor or a tool that appends to the script may join it to the next line.",
     "CP files\\app.exe \"\"<end of file>", "CP files\\app.exe \"\"<CR><LF>"},
    {"lone-cr", "warning", "A CR byte stands inside a line, not before its LF.",
     "It stays in the text, most often at the end of the last argument, which then names no file.",
     "RM old.txt<CR><CR><LF>", "RM old.txt<CR><LF>"},
    {"invalid-cp932", "warning", "A byte that is not code page 932 text.",
     "The updater reads the bytes as they are; a path or name holding them names no file, or shows garbled.",
     "RM <0x80>.txt", "RM old.txt"},
    {"lone-lead-byte", "warning", "The line ends in the first byte of a double-byte character.",
     "The updater takes the LF for that character's second byte, and keeps it in the text of the line.",
     "RM <0x83><CR><LF>", "RM old.txt<CR><LF>"},
    {"no-target", "warning", "The script has no REG line.",
     "Without a REG line there is no program: the updater lists nothing and does nothing.", "CP files\\app.exe \"\"",
     "REG Software\\Zev\\App App \"\"\nCP files\\app.exe \"\""},
    // Arguments.
    {"missing-argument", "warning", "The line has fewer arguments than its keyword reads.",
     "Missing arguments are read as empty: a REG line without a description, a CP without its destination "
     "(\"\" for the install folder itself).",
     "CP files\\app.exe", "CP files\\app.exe \"\""},
    {"extra-argument", "warning", "The line has more arguments than its keyword reads.",
     "The updater ignores them; most often a space in a name that needed double quotes.",
     "SHORTCUT app.exe \"\" Photo Tool", "SHORTCUT app.exe \"\" \"Photo Tool\""},
    {"empty-argument", "warning", "An argument that must name something is empty.",
     "An empty key, pattern or folder makes the updater work on the folder itself or on HKEY_CURRENT_USER; a "
     "program without a name is listed in the dialog without one.",
     "RM \"\"\nREG Software\\Zev\\App \"\" \"\"", "RM *.bak\nREG Software\\Zev\\App App \"\""},
    {"unbalanced-quote", "warning", "A double quote has no partner.",
     "Everything after it, spaces included, becomes one argument.", "SHORTCUT app.exe \"\" \"Photo Tool",
     "SHORTCUT app.exe \"\" \"Photo Tool\""},
    {"tab-in-arguments", "warning", "A tab stands between arguments.",
     "Only spaces separate arguments: the tab and the text around it become one argument.",
     "CP files\\app.exe<tab>\"\"", "CP files\\app.exe \"\""},
    // Paths, keys and names.
    {"slash-separator", "error", "A path uses / where Windows paths take \\.",
     "The updater splits paths only at \\: RM deletes what it found in backup/ from the install folder itself, "
     "the wrong files; CP copies from the updater folder itself and fails half-way.",
     "RM backup/*.bak", "RM backup\\*.bak"},
    {"climbs-out", "error", "A path climbs out of the install or updater folder with ..",
     "RM, CP and MKDIR then touch another program's files.", "RM ..\\common\\*.dll", "RM common\\*.dll"},
    {"not-relative", "error", "A path begins with a drive or a backslash.",
     "Every path is appended to the install (or updater) folder as it stands: C:\\x becomes "
     "C:\\Program Files\\App\\C:\\x, which names nothing, and the step fails.",
     "MKDIR C:\\App\\plugins", "MKDIR plugins"},
    {"reg-root", "error", "A REG key begins with a root key name (HKEY_CURRENT_USER, HKCU, HKLM, ...).",
     "The updater always opens the key under HKEY_CURRENT_USER: the program is never found, and an empty key "
     "HKEY_CURRENT_USER\\HKEY_CURRENT_USER\\... is created on every machine.",
     "REG HKEY_CURRENT_USER\\Software\\Zev\\App App \"\"", "REG Software\\Zev\\App App \"\""},
    {"reg-key", "error",
     "A REG key with \"..\" or \".\", '/' between keys, a backslash at its start or end, or two in a row.",
     "The registry has no steps up and takes '/' as a letter: the updater looks in a key the installer never "
     "wrote, never finds the program, and creates that key empty on every machine. A key that begins with a "
     "backslash opens nothing; one with an empty name in it is not the key as the installer writes it.",
     "REG Software/Zev/App App \"\"\nREG Software\\Zev\\..\\Other\\App App \"\"",
     "REG Software\\Zev\\App App \"\"\nREG Software\\Other\\App App \"\""},
    {"duplicate-key", "warning", "Two REG lines name the same key.",
     "Each REG line is a target of its own: the dialog lists the program twice, and the run updates it twice, "
     "the second time over what the first copied, so the second's RM can delete the files the first put in.",
     "REG Software\\Zev\\App App \"\"\nCP files\\app.exe \"\"\nREG Software\\Zev\\App App \"\"\nRM *.exe",
     "REG Software\\Zev\\App App \"\"\nRM *.exe\nCP files\\app.exe \"\""},
    {"shortcut-no-name", "error", "A SHORTCUT line without a shortcut name (its third argument).",
     "The updater makes a nameless .LNK in the Start menu and reports success. Most often the empty arguments "
     "\"\" were forgotten, so the name was read as the arguments.",
     "SHORTCUT app.exe \"Photo Tool\"", "SHORTCUT app.exe \"\" \"Photo Tool\""},
    {"shortcut-name", "warning or error",
     "A shortcut name that Windows refuses (error) or changes (warning) as a file name.",
     "The name is the .LNK file's name: \\ / : * ? \" < > | and control characters, and device names such as CON, "
     "make the save fail and stop the run; a final space or dot is dropped.",
     "SHORTCUT app.exe \"\" \"Photo Tool: new\"", "SHORTCUT app.exe \"\" \"Photo Tool - new\""},
    {"max-path", "warning or error", "A path longer than Windows takes (259 bytes).",
     "The install folder plus the path, or the Start-menu folder plus the shortcut's name, must fit in MAX_PATH. "
     "Against an assumed install folder it is a warning; against the one given with --install-dir, an error.",
     "MKDIR <200 characters>", "MKDIR plugins"},
    {"cp-destination", "warning", "A CP destination that does not end in a backslash.",
     "The destination is a prefix glued to each file name: CP files\\a.dll plugins copies to pluginsa.dll.",
     "CP files\\a.dll plugins", "CP files\\a.dll plugins\\"},
    {"wildcard-in-folder", "error", "A CP destination or a MKDIR folder holds * or ?.",
     "Only RM patterns and CP sources are patterns; a destination or a folder is a name, and Windows refuses * "
     "and ? in names: the step fails and the run stops half-way.",
     "CP files\\plugins\\* plug*\\", "CP files\\plugins\\* plugins\\"},
    {"no-source", "error", "A CP source that matches no file in the updater folder.",
     "CP fails when its source matches nothing, and the run stops half-way.", "CP files\\missing.exe \"\"",
     "CP files\\app.exe \"\""},
    {"source-name", "error", "A CP source that matches a file whose name code page 932 cannot hold exactly.",
     "The updater is handed such a name with a ? for each character it cannot hold (\xC2\xA5, \xC3\xA9, an emoji; on "
     "Linux also a \\ inside a name), never a look-alike: the copy of that file fails and the run stops half-way. "
     "Rename the file.",
     "CP files\\*.dll \"\" (files\\caf\xC3\xA9.dll)", "CP files\\*.dll \"\" (files\\cafe.dll)"},
    {"source-only-folders", "warning", "A CP source that matches only folders.",
     "CP copies files only, not folders: nothing is copied.", "CP files \"\"", "CP files\\* \"\""},
    {"delete-all", "warning", "An RM pattern that deletes every file of a folder (* or *.*).",
     "It deletes whatever the user keeps there too: settings, data, files of other versions.", "RM *", "RM *.bak"},
    {"no-parent", "warning", "MKDIR or a CP destination needs a folder that no MKDIR above makes.",
     "MKDIR makes only the last level of its path, and CP does not make folders: unless every install already "
     "has the folder, the run fails here half-way.",
     "MKDIR help\\ja", "MKDIR help\nMKDIR help\\ja"},
    {"cp-updater", "warning", "A CP source that copies the updater's own files (UPDATE, the updater program).",
     "A wildcard over the updater folder itself takes the updater and its script into the install folder.", "CP * \"\"",
     "CP files\\* \"\""},
};

// Taken from the array itself, so a row added or removed needs no change here. The division works
// only where the array's full definition is visible, as it is here.
const int kFindingCodeCount = static_cast<int>(sizeof kFindingCodes / sizeof kFindingCodes[0]);

// Finds the row of a code by its id, comparing the whole text exactly and with case: "utf-8" is
// found, "UTF-8" and "utf" are not. The result points into the constant table, so it stays valid
// for the whole run and the caller must not free it. The row is the single source for a code's
// severities: the fuzz check looks a finding's code up here and then tests the finding's severity
// against m_severities.
const FindingCode* FindFindingCode(std::string_view id)
{
    // The loop variable has to be a reference: the address returned below is then that of the
    // table's row, and not that of a copy that ends with the loop. As id is a string_view, the
    // comparison is of the characters and not of two pointers.
    for (const FindingCode& code : kFindingCodes)
        if (id == code.m_id)
            return &code;
    // An id that is not in the table is no error here; the caller has to test for NULL before it
    // reads the row.
    return NULL;
}

namespace {

// Puts four spaces before each line and a line break after each, the last one included, whether or
// not the text ends in one. "RM old.txt\nRM old.bak" becomes two indented lines, and an empty text
// gives an empty result. ExplainCode counts on that closing line break for its layout.
std::string Indented(const char* lines)
{
    std::string out;
    std::string_view text = lines;
    // Each pass takes one line off the front. A line break at the very end leaves nothing over, so
    // it adds no empty line, while an empty line in the middle is kept as four spaces.
    while (!text.empty()) {
        size_t end = text.find('\n');
        out += "    ";
        // When no line break is left, end is npos and substr takes all that remains.
        out += text.substr(0, end);
        out += '\n';
        // The last line has to leave the loop here. npos + 1 wraps round to 0, so the step below
        // would remove nothing and the loop would never end.
        if (end == std::string_view::npos)
            break;
        // The line break goes too, since the loop has already written its own.
        text.remove_prefix(end + 1);
    }
    return out;
}

// A table cell: line breaks as <br>, | escaped, as code.
std::string Cell(const char* text, bool code)
{
    // A table row must stay on one line, and a bare | would begin the next cell. So a line break
    // becomes a space in plain text; in code it closes the code span and opens another, which puts
    // each script line of an example in a span of its own. A | gets a backslash before it.
    // Backticks are not escaped, so the examples must hold none.
    std::string out;
    // Reads up to the closing NUL, so the text must be a proper C string and not null.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += code ? "` `" : " ";
        else if (*p == '|')
            out += "\\|";
        else
            out += *p;
    }
    // The outer backticks pair with those written at line breaks: an example of two lines gives
    // two complete spans with a space between them.
    return code ? "`" + out + "`" : out;
}

}  // namespace

// Gives the explanation of one code as plain text: the id with its severities in brackets, an
// empty line, the meaning, the reason, and then the two examples under their own headings. The
// caller passes a row and not an id, so a failed lookup has to be dealt with before this call.
std::string ExplainCode(const FindingCode& code)
{
    // The first part is made a std::string because two C strings cannot be joined with +. For the
    // code no-space this line reads "no-space (error)".
    std::string out = std::string(code.m_id) + " (" + code.m_severities + ")\n\n";
    // Indented ends its text with a line break, so the one before "Right:" makes an empty line
    // between the examples, and the whole text ends in exactly one line break. For no-space,
    // "Wrong:" is followed by the indented RM, an empty line, "Right:" and the indented RM *.bak.
    out += std::string(code.m_meaning) + "\n" + code.m_why + "\n\nWrong:\n" + Indented(code.m_wrong) + "\nRight:\n" +
           Indented(code.m_right);
    return out;
}

// Writes one row for each code in the order of the table, so moving a row in kFindingCodes moves
// it here too. The text comes only from the table and is the same on each call.
std::string CodesMarkdownTable()
{
    // The header and the line of dashes set five columns, and each row below must have the same
    // number of cells. The reason has no column of its own: it follows the meaning in the third.
    std::string out = "| code | severity | meaning | wrong | right |\n|---|---|---|---|---|\n";
    // The id and the severities are written without Cell, so they must hold no | and no line
    // break. The meaning and the reason go through it as plain text, the two examples as code. For
    // no-space the last two cells are RM and RM *.bak, each in a code span.
    for (const FindingCode& code : kFindingCodes)
        out += "| `" + std::string(code.m_id) + "` | " + code.m_severities + " | " + Cell(code.m_meaning, false) + " " +
               Cell(code.m_why, false) + " | " + Cell(code.m_wrong, true) + " | " + Cell(code.m_right, true) + " |\n";
    // The text ends with the line break of the last row, so whatever is appended starts on a new
    // line.
    return out;
}
