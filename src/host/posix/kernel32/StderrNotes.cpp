/*
 * Writes notes to stderr at once and keeps each distinct text in a mutex-guarded list, which an
 * exit handler replays on a terminal.
 */
#include "StderrNotes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zev::posix {
namespace {

struct Notes {
    std::mutex mutex;
    std::vector<std::string> said;  // each text once
};

Notes& SaidNotes()
{
    static Notes* notes = new Notes;  // never destroyed: the exit handler reads it
    return *notes;
}

void SayNotesAgainAtExit()
{
    Notes& notes = SaidNotes();
    std::lock_guard<std::mutex> guard(notes.mutex);
    // A redirected stderr keeps what was written, so a replay there would only duplicate it.
    if (isatty(STDERR_FILENO))
        for (const std::string& note : notes.said)
            std::fputs(note.c_str(), stderr);
}

}  // namespace

void SayOnStderr(const std::string& note, bool once)
{
    Notes& notes = SaidNotes();
    std::lock_guard<std::mutex> guard(notes.mutex);
    bool known = std::find(notes.said.begin(), notes.said.end(), note) != notes.said.end();
    if (once && known)
        return;
    // Recorded even when `once` is false, so a later `once` call with the same text stays silent.
    if (!known)
        notes.said.push_back(note);
    std::fputs(note.c_str(), stderr);
    // A second registration would replay the whole list twice.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(SayNotesAgainAtExit); });
}

}  // namespace zev::posix
