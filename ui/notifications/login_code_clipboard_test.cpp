/*
 * Checks what a copied login code leaves on the clipboard, and when the timed copy removes it. The
 * fixture drives the wait with a virtual clock and a hand-run executor, so fifteen minutes pass
 * without real waiting.
 */
#include "ui/notifications/login_code_clipboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/listlayout/login_code_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Written out as literals, not taken from the header's constants, so a changed marker name fails
// the test.
const std::vector<ClipboardItem> kLoginCodeMarkers{
    {"org.nspasteboard.ConcealedType", ""},
    {"org.nspasteboard.TransientType", ""},
    {"x-kde-passwordManagerHint", "secret"},
};

TEST(LoginCodeClipboard, CopiesTheCodeItselfBesideTheMarkers) {
    InMemoryClipboard clipboard;
    clipboard.setText("before");
    LoginCodeClipboard::copy("123456", clipboard);
    EXPECT_EQ(clipboard.content(), (InMemoryClipboard::Content{"123456", kLoginCodeMarkers}));
    // The chip shows the grouped form; the clipboard never gets it.
    EXPECT_EQ(LoginCodeWording::chip("123456"), "Copy 123 456");
    // A code that already has its own separator is shown unchanged.
    EXPECT_EQ(LoginCodeWording::chip("AB-12"), "Copy AB-12");
}

class LoginCodeWindow : public ::testing::Test {
protected:
    // The sleep runs on the virtual clock, so it ends only when a test advances that clock far
    // enough.
    LoginCodeClipboard::WaitUntil waitUntil() {
        return [this](WallTime until) -> asio::awaitable<void> {
            const auto sleep = clock.sleep();
            co_await sleep(until - clock.now());
        };
    }
    // Moving the clock makes a sleep due; running the executor then lets the waiting task go on
    // and touch the clipboard.
    void advance(Duration by) {
        clock.advance(by);
        main.runUntilIdle();
    }
    // Drains the executor while the fixture's members still exist, because the waits refer to the
    // clock through `this`.
    void TearDown() override { main.runUntilNoWork(); }

    // Must stay declared before the clock, which is built from its context.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
};

TEST_F(LoginCodeWindow, TheCodeLeavesTheClipboardWhenItsWindowEnds) {
    LoginCodeClipboard::copy("123456", clipboard, clock.now() + 15min, main.executor(), waitUntil());
    main.runUntilIdle();
    // At 14:59 the code must still be there; the one second after it completes the window and
    // clears it.
    advance(15min - 1s);
    EXPECT_EQ(clipboard->text(), "123456");
    advance(1s);
    EXPECT_EQ(clipboard->content(), std::nullopt);
}

TEST_F(LoginCodeWindow, WhatWasCopiedSinceStays) {
    LoginCodeClipboard::copy("123456", clipboard, clock.now() + 10min, main.executor(), waitUntil());
    main.runUntilIdle();
    // A newer code with a later window, then plain text: each expiry spares what came after it.
    LoginCodeClipboard::copy("654321", clipboard, clock.now() + 15min, main.executor(), waitUntil());
    main.runUntilIdle();
    // The first window ends here, but the clipboard holds the second code, so nothing is cleared.
    // Five minutes later the second window ends and finds the note.
    advance(10min);
    EXPECT_EQ(clipboard->text(), "654321");
    clipboard->setText("a note");
    advance(5min);
    EXPECT_EQ(clipboard->text(), "a note");
}

TEST_F(LoginCodeWindow, ACancelledWaitLeavesTheCode) {
    const Task clearing =
        LoginCodeClipboard::copy("123456", clipboard, clock.now() + 15min, main.executor(), waitUntil());
    main.runUntilIdle();
    clearing.cancel();
    // Twenty minutes is well past the fifteen-minute window, so only the cancellation can explain
    // that the code stays.
    advance(20min);
    EXPECT_EQ(clipboard->text(), "123456");
}

}  // namespace
}  // namespace velmo
