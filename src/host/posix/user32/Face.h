// A face shows the windows of the Linux host to someone and turns their
// input into messages. The message queue asks the current face for input
// whenever it has nothing to give: blocking from GetMessageA, polling from
// PeekMessageA.
#pragma once

#include "../../winapi.h"

#include <string>

namespace zev::posix {

class Face {
public:
    virtual ~Face() = default;

    // Called by GetMessageA when the queue is empty. Returns once input has
    // been posted (or the face has decided to end the program by posting
    // the quit request); returning with nothing posted makes it be called again.
    virtual void WaitForInput() = 0;

    // Called by PeekMessageA: takes input that is already waiting, without
    // blocking.
    virtual void PollInput() {}

    // A window was created, destroyed, shown, hidden, enabled, disabled,
    // focused or given a new text.
    virtual void WindowsChanged() {}

    // A window's paint begins (BeginPaint).
    virtual void WindowPainting(HWND /*hwnd*/) {}

    // A window is about to be destroyed: its record still holds its text.
    virtual void WindowDestroying(HWND /*hwnd*/) {}

    // Shows a document's text when no opener program could be started;
    // false when this face cannot.
    virtual bool ShowDocument(const std::string& /*linuxPath*/) { return false; }
};

// The face that GetMessageA and PeekMessageA ask. Null selects the default:
// no face, whose wait posts the quit request. The test face (Headless.h)
// makes itself current when a test resets the window model.
void SetFace(Face* face);
Face* CurrentFace();

}  // namespace zev::posix
