/*
 * Tests the look of outgoing lines as a pure function of line, subject flag and time, then the
 * edit action against a fixture model. The lines are built by a helper with the same id and model
 * text throughout, so an expectation shows whether the look kept that text or replaced it.
 */
#include "ui/composer/outgoing_line_look.hpp"

#include <gtest/gtest.h>

#include "ui/composer/composer_model_fixture.hpp"

using namespace std::chrono_literals;

namespace velmo {
namespace {

using LineKind = ComposerOutgoingLine::Kind;
using LineAction = OutgoingLineLook::Action;
using LineButton = OutgoingLineLook::Button;

// A fixed moment, so that the countdowns do not depend on when the tests run.
const OutgoingLineLook::Date kLineNow = OutgoingLineLook::Date{} + std::chrono::hours(1000);

// The kind and the status's phase are set separately and nothing here keeps them in step. The look
// reads the kind, while perform hands over the status, so a test of an action has to give the
// matching phase as well.
ComposerOutgoingLine lineOf(LineKind kind, std::string subject = "Lunch", bool isReadReceipt = false,
                            ComposeSendPhase phase = ComposeSendPhase::sending()) {
    return ComposerOutgoingLine{.id = "s1",
                                .kind = std::move(kind),
                                .text = "The model's words",
                                .status = {.id = "s1", .draftID = "d1", .subject = std::move(subject), .phase = phase,
                                           .isReadReceipt = isReadReceipt}};
}

// A negative time left puts sendsAt before kLineNow, which stands for a window already over.
LineKind undoableLine(std::chrono::milliseconds left) { return LineKind::undoable(kLineNow + left, kLineNow - 2s); }

// The animates field keeps its default of true, so this equals the undo window's button but not
// that of a scheduled send, which does not animate.
const LineButton kUndoButton{.title = "Undo", .keyHint = "Ctrl+Z", .action = LineAction::undo};
const LineButton kEditButton{.title = "Edit", .action = LineAction::edit, .animates = false};

}  // namespace

// Part seconds round up: 9200 ms reads 10 s and 400 ms still reads 1 s, so 0 shows only once
// sendsAt is reached. Past it the count stays at 0 instead of going negative, and the ring and the
// undo button remain as long as the kind is undoable.
TEST(OutgoingLineLook, TheUndoWindowCountsDownInWholeSeconds) {
    const struct {
        const char* name;
        std::chrono::milliseconds left;
        bool isReadReceipt;
        std::string text;
    } cases[] = {
        {"9.2 s left", 9200ms, false, "Sending in 10 s"},
        {"the last second", 400ms, false, "Sending in 1 s"},
        {"past sendsAt", -1500ms, false, "Sending in 0 s"},
        {"a read receipt", 2100ms, true, "Sending receipt in 3 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = OutgoingLineLook::of(lineOf(undoableLine(c.left), "Lunch", c.isReadReceipt), false, kLineNow);
        EXPECT_EQ(look.text, c.text);
        EXPECT_TRUE(look.hasRing);
        EXPECT_FALSE(look.isDanger);
        EXPECT_EQ(look.buttons, std::vector<LineButton>{kUndoButton});
    }
    // The subject is added after the countdown, not in place of it.
    EXPECT_EQ(OutgoingLineLook::of(lineOf(undoableLine(9200ms)), true, kLineNow).text, "Sending in 10 s  \u00b7  Lunch");
}

// The danger colour follows the failed kind alone. Without the subject shown, the model's own
// words stay and the line is still in that colour.
TEST(OutgoingLineLook, FailedLinesAreWordedInTheDangerColour) {
    const auto failed = ComposeSendPhase::failed(SendFailureReason::refused);
    const struct {
        const char* name;
        std::string subject;
        bool showsSubject;
        std::string text;
    } cases[] = {
        {"with its subject", "Subject", true, "Couldn\u2019t send  \u00b7  Subject"},
        {"with an empty subject", "", true, "Couldn\u2019t send"},
        {"without the subject shown", "Subject", false, "The model's words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = OutgoingLineLook::of(lineOf(LineKind::failed(), c.subject, false, failed), c.showsSubject, kLineNow);
        EXPECT_EQ(look.text, c.text);
        EXPECT_TRUE(look.isDanger);
        EXPECT_EQ(look.showsSpacer, !c.showsSubject);
        // Vectors compare in order, so this also fixes "Try again" ahead of "Edit".
        EXPECT_EQ(look.buttons, (std::vector<LineButton>{{.title = "Try again", .action = LineAction::retry}, kEditButton}));
    }
}

// Both undo buttons differ from the undo window's: the scheduled one has the key hint but no
// animation, the waiting receipt's is animated but has no hint.
TEST(OutgoingLineLook, EachKindOffersItsButtons) {
    const struct {
        const char* name;
        ComposerOutgoingLine line;
        std::vector<LineButton> buttons;
    } cases[] = {
        {"scheduled, undoable", lineOf(LineKind::scheduled(true)),
         {{.title = "Undo", .keyHint = "Ctrl+Z", .action = LineAction::undo, .animates = false}}},
        {"scheduled, not undoable", lineOf(LineKind::scheduled(false)), {kEditButton}},
        {"sending", lineOf(LineKind::sending()), {}},
        {"waiting read receipt", lineOf(LineKind::waitingOffline(), "", true), {{.title = "Undo", .action = LineAction::undo}}},
        {"waiting mail", lineOf(LineKind::waitingOffline()), {kEditButton}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = OutgoingLineLook::of(c.line, false, kLineNow);
        EXPECT_EQ(look.buttons, c.buttons);
        // None of these kinds is undoable and the subject is off, so the model's text has to pass
        // through unchanged.
        EXPECT_EQ(look.text, "The model's words");
        EXPECT_FALSE(look.hasRing);
    }
}

TEST(OutgoingLineLook, EditReopensAFailedSendAndTakesBackAnyOther) {
    ComposerFixture f;
    // The draft that the back end hands back when a send is undone; its id matches the draftID of
    // the lines from lineOf.
    f.back->undoAnswer = composerDraft("d1");
    OutgoingLineLook::perform(LineAction::edit, *f.model,
                              lineOf(LineKind::failed(), "S", false, ComposeSendPhase::failed(SendFailureReason::unreachable)));
    f.main.runUntilIdle();
    // Reopening a failed send dismisses it at the back end and must not ask for an undo.
    EXPECT_EQ(f.back->dismissed, std::vector<std::string>{"s1"});
    EXPECT_TRUE(f.back->undoneSends.empty());

    OutgoingLineLook::perform(LineAction::edit, *f.model, lineOf(LineKind::scheduled(false), "S", false,
                                                             ComposeSendPhase::scheduled(kLineNow + 1h)));
    f.main.runUntilIdle();
    // Exactly one entry, so the undo came from the scheduled line alone.
    EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s1"});
}

}  // namespace velmo
