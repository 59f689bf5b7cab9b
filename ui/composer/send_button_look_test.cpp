/*
 * Checks how a send state, a label and a moment become the complete look of the send button. Each
 * test passes a state to SendButtonLook::of with a fixed now and compares the result, either whole
 * or field by field. The cases go from idle through the undo window to sending and sent, and one
 * passes true as fourth argument to block the idle button. No real clock is read, so the countdown
 * figures are exact.
 */
#include "ui/composer/send_button_look.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace velmo {
namespace {

// A fixed moment, so that a send time can be placed before or after it by a chosen amount.
const SendButtonLook::Date kButtonNow = SendButtonLook::Date{} + std::chrono::hours(1000);

// An undo state whose send time lies `left` away from kButtonNow. A negative value puts it in the
// past: -2500ms gives a sendsAt 2.5 s before now.
ComposerSendState undoableButton(std::chrono::milliseconds left) {
    return ComposerSendState::undoable(ComposeSendReceipt{.id = "s1", .draftID = "d1", .sendsAt = kButtonNow + left}, kButtonNow - 6s);
}

}  // namespace

TEST(SendButtonLook, IdleSendsWithTheSendKey) {
    const auto look = SendButtonLook::of(ComposerSendState::idle(), "Send", kButtonNow);
    // The whole value is compared, so a field not named here, such as countdown, has to keep its
    // default.
    EXPECT_EQ(look, (SendButtonLook{.phase = SendButtonLook::Phase::send,
                                    .role = SendButtonLook::Role::primary,
                                    .label = "Send",
                                    .keyHint = "Ctrl+Enter",
                                    .keyStyle = KeyHintStyle::onAccent,
                                    .isEnabled = true,
                                    .press = SendButtonLook::Press::send,
                                    .accessibilityLabel = "Send",
                                    .accessibilityHint = "Control Return"}));
    EXPECT_EQ(SendButtonLook::sendKey(), "Ctrl+Enter");
    EXPECT_EQ(SendButtonLook::undoKey(), "Ctrl+Z");
    // Where the table binds nothing the caps still name this desktop's keys.
    EXPECT_EQ(SendButtonLook::keyCap(std::nullopt, SendButtonLook::sendKeyFallback), "Ctrl+Enter");
    EXPECT_EQ(SendButtonLook::keyCap(std::nullopt, SendButtonLook::undoKeyFallback), "Ctrl+Z");
}

TEST(SendButtonLook, WhileTheDraftIsSubmittedIdleTakesNoPress) {
    const auto look = SendButtonLook::of(ComposerSendState::idle(), "Send", kButtonNow, true);
    EXPECT_FALSE(look.isEnabled);
    // The press is taken away together with the enabled flag, while the label stays as the caller
    // gave it.
    EXPECT_EQ(look.press, SendButtonLook::Press::nothing);
    EXPECT_EQ(look.label, "Send");
}

TEST(SendButtonLook, TheUndoWindowCountsWholeSecondsUpAndNeverBelowZero) {
    const struct {
        const char* name;
        std::chrono::milliseconds left;
        std::int64_t shown;
    } cases[] = {
        {"3.2 s shows 4", 3200ms, 4}, {"exactly 3 s shows 3", 3000ms, 3}, {"a moment left shows 1", 1ms, 1},
        {"at sendsAt shows 0", 0ms, 0}, {"past sendsAt shows 0", -2500ms, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = SendButtonLook::of(undoableButton(c.left), "Send", kButtonNow);
        // Rounding up keeps 0 from showing while time is left: 1 ms still reads 1, yet exactly
        // 3000 ms stays at 3.
        EXPECT_EQ(look.countdown, c.shown);
        EXPECT_EQ(look.accessibilityLabel, "Undo send, sending in " + std::to_string(c.shown) + " s");
    }
    // These fields do not depend on the time left, so one state is enough to check them.
    const auto look = SendButtonLook::of(undoableButton(3200ms), "Send", kButtonNow);
    EXPECT_EQ(look.phase, SendButtonLook::Phase::undo);
    EXPECT_EQ(look.role, SendButtonLook::Role::quiet);
    EXPECT_EQ(look.label, "Undo");
    EXPECT_EQ(look.keyHint, "Ctrl+Z");
    EXPECT_EQ(look.keyStyle, KeyHintStyle::chip);
    EXPECT_TRUE(look.isEnabled);
    EXPECT_EQ(look.press, SendButtonLook::Press::undo);
    EXPECT_EQ(look.accessibilityHint, "Control Z");
}

TEST(SendButtonLook, SendingAndSentRestWithoutKeyOrPress) {
    const struct {
        const char* name;
        ComposerSendState state;
        SendButtonLook::Phase phase;
        std::string label;
    } cases[] = {
        {"sending", ComposerSendState::sending(), SendButtonLook::Phase::sending, "Sending\u2026"},
        {"sent", ComposerSendState::sent(), SendButtonLook::Phase::sent, "Sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = SendButtonLook::of(c.state, "Send", kButtonNow);
        // The key hint, its style, the countdown and the accessibility hint are not named, so
        // equality also demands their defaults: a key cap left over from the undo phase would fail
        // here.
        EXPECT_EQ(look, (SendButtonLook{.phase = c.phase,
                                        .role = SendButtonLook::Role::resting,
                                        .label = c.label,
                                        .isEnabled = false,
                                        .press = SendButtonLook::Press::nothing,
                                        .accessibilityLabel = c.label}));
    }
}

}  // namespace velmo
