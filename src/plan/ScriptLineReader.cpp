#include "plan/ScriptLineReader.h"

#include <cstring>

namespace {

const int kBufferSize = kScriptPieceBytes + 1;
const char kLf = 10;
// Any byte but NUL: what fgets leaves untouched keeps it.
const char kUnwritten = 1;

// One fgets piece. fgets does not say how many bytes it stored, and a NUL
// byte in the file looks like the terminator; so the buffer is filled with a
// non-NUL byte first, and the terminator fgets wrote is the last NUL in it.
bool ReadPiece(FILE* file, char* buffer, int* length)
{
    memset(buffer, kUnwritten, kBufferSize);
    if (fgets(buffer, kBufferSize, file) == NULL)
        return false;
    // Searched forward a NUL at a time (a piece mostly holds one): a walk
    // back from the buffer's end would cost the whole buffer per short line.
    const char* const end = buffer + kBufferSize;
    const char* last = buffer;
    for (const char* p = buffer; (p = static_cast<const char*>(memchr(p, '\0', end - p))) != NULL; p++)
        last = p;
    *length = static_cast<int>(last - buffer);
    return true;
}

// The keyword is the bytes before the first space, compared with ASCII
// letters upper-cased: it is REG exactly when the line begins with R, E, G
// in either case and a space. A NUL among those bytes makes it another
// keyword. Told from the first piece, so an ignored line is known too.
bool IsRegKeyword(const char* piece, int length)
{
    return length >= 4 && (piece[0] == 'R' || piece[0] == 'r') && (piece[1] == 'E' || piece[1] == 'e') &&
           (piece[2] == 'G' || piece[2] == 'g') && piece[3] == ' ';
}

}  // namespace

bool ReadScriptLine(FILE* file, ScriptLine* line)
{
    char buffer[kBufferSize];
    int length = 0;
    if (!ReadPiece(file, buffer, &length))
        return false;

    *line = ScriptLine();
    line->m_hasNul = memchr(buffer, '\0', length) != NULL;
    line->m_regKeyword = IsRegKeyword(buffer, length);
    line->m_endsWithLf = length > 0 && buffer[length - 1] == kLf;
    line->m_bytes = line->m_endsWithLf ? length - 1 : length;
    // The text is kept now: a further piece overwrites the buffer.
    // The LF goes by the character rule, as the reader always did: after a
    // lead byte it is that character's second byte and stays in the text.
    if (!line->m_hasNul) {
        line->m_text = buffer;
        int chars = line->m_text.GetCharCount();
        if (line->m_text.GetAt(chars - 1).IsCode(kLf))
            line->m_text = line->m_text.Left(chars - 1);
    }

    // A full piece without LF: the line goes on, unless all that follows is
    // its LF (a line of exactly kScriptPieceBytes fits) or the end of file.
    while (!line->m_endsWithLf && length == kScriptPieceBytes) {
        if (!ReadPiece(file, buffer, &length))
            break;
        if (length == 1 && buffer[0] == kLf) {
            line->m_endsWithLf = true;
            break;
        }
        line->m_tooLong = true;
        if (memchr(buffer, '\0', length) != NULL)
            line->m_hasNul = true;
        line->m_endsWithLf = length > 0 && buffer[length - 1] == kLf;
        line->m_bytes += line->m_endsWithLf ? length - 1 : length;
    }

    if (line->IsIgnored())
        line->m_text = "";
    return true;
}
