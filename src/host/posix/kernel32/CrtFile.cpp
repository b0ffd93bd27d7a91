// fopen as the Windows C runtime has it: a Windows path, and text mode that
// reads CR LF as LF and stops at 0x1A. Built on a glibc cookie stream so the
// caller keeps using fgets, fseek and fclose.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/winapi.h"
#include "CrtFile.h"
#include "FileIo.h"
#include "FolderListings.h"
#include "Paths.h"

namespace {

struct TextStream {
    FILE* file;
    bool ended;  // 0x1A seen: nothing after it is read
};

// Reads one translated byte; EOF at the end or at 0x1A.
int NextTextByte(TextStream* s)
{
    if (s->ended)
        return EOF;
    int c = getc(s->file);
    if (c == 0x1A) {
        s->ended = true;
        return EOF;
    }
    if (c == '\r') {
        int next = getc(s->file);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            ungetc(next, s->file);
        return '\r';
    }
    return c;
}

ssize_t ReadText(void* cookie, char* buffer, size_t size)
{
    TextStream* s = static_cast<TextStream*>(cookie);
    size_t n = 0;
    while (n < size) {
        int c = NextTextByte(s);
        if (c == EOF)
            break;
        buffer[n++] = static_cast<char>(c);
    }
    if (n == 0 && ferror(s->file))
        return -1;
    return static_cast<ssize_t>(n);
}

// Text streams only rewind: offsets after translation mean nothing else.
int SeekText(void* cookie, off64_t* offset, int whence)
{
    TextStream* s = static_cast<TextStream*>(cookie);
    if (whence != SEEK_SET || *offset != 0) {
        errno = EINVAL;
        return -1;
    }
    if (fseek(s->file, 0, SEEK_SET) != 0)
        return -1;
    s->ended = false;
    return 0;
}

int CloseText(void* cookie)
{
    TextStream* s = static_cast<TextStream*>(cookie);
    int result = fclose(s->file);
    delete s;
    return result;
}

}  // namespace

namespace zev::posix {

FILE* OpenCrtTextStream(FILE* binary)
{
    cookie_io_functions_t io = {ReadText, NULL, SeekText, CloseText};
    TextStream* stream = new TextStream{binary, false};
    FILE* text = fopencookie(stream, "r", io);
    if (text == NULL) {
        int err = errno;
        fclose(binary);
        delete stream;
        errno = err;
    }
    return text;
}

}  // namespace zev::posix

FILE* HostFopen(const char* path, const char* mode)
{
    std::string linuxPath;
    if (path == NULL || mode == NULL || !zev::posix::ToLinuxPath(path, &linuxPath)) {
        errno = ENOENT;
        return NULL;
    }

    bool binary = strchr(mode, 'b') != NULL;
    bool reading = mode[0] == 'r' && strchr(mode, '+') == NULL;
    if (!binary && !reading) {
        // Writing in text mode is not needed by the program; refuse it
        // (before anything is created) rather than write Linux line ends
        // where CR LF is expected.
        errno = EINVAL;
        return NULL;
    }
    std::string plainMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't' && *m != 'b')
            plainMode += *m;
    plainMode += 'b';

    // Opened without waiting and looked at before use: a FIFO would block
    // the open and a device the reads for ever, and a directory opens for
    // reading on Linux but not on Windows. Only a plain file is a file here.
    // The truncation of "w" waits until the file is known to be one.
    bool update = strchr(mode, '+') != NULL;
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode[0]) {
    case 'r':
        flags |= update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return NULL;
    }
    if (strchr(mode, 'x') != NULL)
        flags |= O_EXCL;
    zev::posix::UniqueFd fd(open(linuxPath.c_str(), flags, 0666));
    if (!fd.valid())
        return NULL;
    if (flags & O_CREAT)
        zev::posix::ForgetFolderListings();
    struct stat st;
    int err = 0;
    if (fstat(fd.get(), &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EACCES;  // what the Windows runtime says for a folder
    else if (fcntl(fd.get(), F_SETFL, flags & O_APPEND) != 0 || (mode[0] == 'w' && ftruncate(fd.get(), 0) != 0))
        err = errno;
    if (err != 0) {
        fd.reset();
        errno = err;
        return NULL;
    }
    FILE* file = fdopen(fd.get(), plainMode.c_str());
    if (file == NULL)
        return NULL;
    fd.release();  // the stream closes it
    if (binary)
        return file;
    return zev::posix::OpenCrtTextStream(file);
}
