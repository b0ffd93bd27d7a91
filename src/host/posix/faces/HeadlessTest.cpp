// The test face: idle steps from the test, and the calls through which a
// test drives and inspects the dialogs.
#include "Headless.h"
#include "WindowModel.h"

namespace zev::posix {

namespace {

// WaitForInput hands out one step per call, so a test's steps take turns with the program's own
// message loop. The fields are open because the HeadlessTest functions below set and read them
// directly.
class TestFace : public Face {
public:
    void WaitForInput() override
    {
        if (next_ < steps_.size()) {
            // Copied out: a step may set new steps.
            std::function<void()> step = steps_[next_++];
            // next_ has already moved on, so a step that calls SetIdleSteps leaves next_ at 0 and
            // its new list starts from the first entry.
            step();
            return;
        }
        // With no step left, WM_QUIT ends a message loop that would otherwise wait forever, and
        // the flag lets the test tell this from a normal close. An empty list gets here on the
        // first wait.
        ranOut_ = true;
        PostQuitMessage(0);
    }

    void PollInput() override
    {
        if (pollHook_)
            pollHook_();
    }

    void WindowPainting(HWND hwnd) override
    {
        if (paintHook_)
            paintHook_(hwnd);
    }

    void Reset()
    {
        steps_.clear();
        next_ = 0;
        ranOut_ = false;
        pollHook_ = nullptr;
        paintHook_ = nullptr;
    }

    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    bool ranOut_ = false;
    std::function<void()> pollHook_;
    std::function<void(HWND)> paintHook_;
};

TestFace& TheTestFace()
{
    // One object for the whole process: steps and hooks last from test to test until
    // ResetWindowModel clears them.
    static TestFace face;
    return face;
}

bool IsDialogWindow(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    return w != nullptr && w->isDialog;
}

}  // namespace

namespace HeadlessTest {

void ResetWindowModel()
{
    SetFace(&TheTestFace());
    // Cleared before the model, so that no hook of an earlier test can run while ResetModel works.
    TheTestFace().Reset();
    ResetModel();
}

// Drops the steps not yet run and restarts the count, but leaves both hooks in place.
void SetIdleSteps(std::vector<std::function<void()>> steps)
{
    TestFace& face = TheTestFace();
    face.steps_ = std::move(steps);
    face.next_ = 0;
    face.ranOut_ = false;
}

bool RanOutOfSteps()
{
    return TheTestFace().ranOut_;
}

// Counts since the last SetIdleSteps or reset, including the step now running: inside the first
// step it is already 1.
int StepsTaken()
{
    return static_cast<int>(TheTestFace().next_);
}

void SetPollHook(std::function<void()> hook)
{
    TheTestFace().pollHook_ = std::move(hook);
}

void SetPaintHook(std::function<void(HWND)> hook)
{
    TheTestFace().paintHook_ = std::move(hook);
}

HWND ActiveDialog()
{
    HWND active = GetActiveWindow();
    if (IsDialogWindow(active))
        return active;
    // When the active window is no dialog, take the last visible one in the model's order.
    const std::vector<HWND>& order = Model().order;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (IsDialogWindow(*it) && IsWindowVisible(*it))
            return *it;
    return NULL;
}

HWND FindWindowByCaption(const char* cp932)
{
    for (HWND hwnd : Model().order) {
        Window* w = FindWindowRecord(hwnd);
        // Child windows are passed over, so a button with the same text is not taken for the
        // dialog. The text is compared byte by byte, and hidden windows match too.
        if (!(w->style & WS_CHILD) && w->text == cp932)
            return hwnd;
    }
    return NULL;
}

// A missing control and one without text both give an empty string.
std::string ControlText(HWND dlg, int id)
{
    Window* w = FindWindowRecord(GetDlgItem(dlg, id));
    return w != nullptr ? w->text : std::string();
}

bool ControlEnabled(HWND dlg, int id)
{
    HWND control = GetDlgItem(dlg, id);
    return control != NULL && IsWindowEnabled(control);
}

int FocusedControlId()
{
    HWND focus = GetFocus();
    return focus != NULL ? GetDlgCtrlID(focus) : 0;
}

// False means that nothing was posted. True says only that the click was passed on, not that the
// program has acted on it.
bool Click(HWND dlg, int id)
{
    HWND control = GetDlgItem(dlg, id);
    if (control == NULL || !AcceptsInput(control))
        return false;
    PostMouseClick(control);
    return true;
}

void PressKey(UINT vk, bool shift)
{
    // Shift goes down before the key and comes up after it, so that it is held for both key
    // messages.
    if (shift)
        PostKeyInput(VK_SHIFT, true);
    PostKeyInput(vk, true);
    PostKeyInput(vk, false);
    if (shift)
        PostKeyInput(VK_SHIFT, false);
}

void KeepTextHistory()
{
    Model().keepTextJournal = true;
}

std::vector<std::string> TextHistory(int ctrlId)
{
    std::vector<std::string> texts;
    // Entries of class "#32770", the dialog class, are left out, so a dialog's own text is not
    // mixed with that of a control with the same id.
    for (const TextJournalEntry& entry : Model().textJournal)
        if (entry.id == ctrlId && entry.className != "#32770")
            texts.push_back(entry.text);
    return texts;
}

// Recording stays as it was, so a test can clear here and then see only later texts.
void ClearTextHistory()
{
    Model().textJournal.clear();
}

DrawnIcon LastDrawIcon()
{
    const DrawIconRecord& record = Model().lastDrawIcon;
    DrawnIcon drawn;
    drawn.hwnd = record.hwnd;
    drawn.x = record.x;
    drawn.y = record.y;
    drawn.icon = record.icon;
    drawn.count = record.count;
    return drawn;
}

void SetIconicClientSize(HWND hwnd, int width, int height)
{
    if (Window* w = FindWindowRecord(hwnd)) {
        w->iconicWidth = width;
        w->iconicHeight = height;
    }
}

HICON WindowIcon(HWND hwnd, int which)
{
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr)
        return NULL;
    // Every value but ICON_BIG gives the small icon.
    return which == ICON_BIG ? w->iconBig : w->iconSmall;
}

int BeepCount()
{
    return Model().beepCount;
}

}  // namespace HeadlessTest

}  // namespace zev::posix
