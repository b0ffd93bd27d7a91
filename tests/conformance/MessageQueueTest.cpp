// The thread's message queue as the dialog toolkit's loops use it, with no
// window (so no display): PostMessageA with no window posts to the thread
// ("If hWnd is NULL, the function behaves like a call to
// PostThreadMessage"), PeekMessageA with PM_NOREMOVE looks, with PM_REMOVE
// takes, and filters by message range; PostQuitMessage only sets a flag, so
// WM_QUIT, carrying the exit code in wParam, comes after the posted messages.
#include <gtest/gtest.h>

#include "KnownDifferences.h"
#include "Scratch.h"

namespace conformance {
namespace {

void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(MessageQueue, PeekLooksTakesAndFilters)
{
    DrainQueue();
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 7, 8));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 9, 10));

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, 8);

    // The range skips the first message and takes the second.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));

    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, QuitComesAfterThePostedMessages)
{
    DrainQueue();
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 5, 0, 0));

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // Taken once; the flag is cleared.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace conformance
