#include "app/composer/outgoing_pill.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/composer/discarded_line.hpp"
#include "app/composer/outgoing_line_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const ThreadID kOtherPillThread{"a1", "t2"};

struct OutgoingPillFixture {
    GtkStarted started;
    ComposerFixture composer;
    std::shared_ptr<InboxModel> inbox = scriptedInboxModel(composer.main.executor());
    std::unique_ptr<OutgoingPill> pill = std::make_unique<OutgoingPill>(inbox, composer.model);

    ~OutgoingPillFixture() {
        pill.reset();
        inbox.reset();
    }
    void discard(ComposeDraft draft) {
        composer.openSession(std::move(draft));
        composer.model->discardDraft();
        composer.main.runUntilIdle();
    }
};

}  // namespace

TEST(OutgoingPill, WithNothingGoingOutOrDiscardedItTakesNoRoomAndRunsNoTimer) {
    OutgoingPillFixture f;
    EXPECT_FALSE(f.pill->get_visible());
    EXPECT_FALSE(f.pill->isTicking());
    EXPECT_EQ(f.pill->outgoingLine(), nullptr);
    EXPECT_EQ(f.pill->discardedLine(), nullptr);
}

TEST(OutgoingPill, MailGoingOutShowsItsLineWhileATimerAsksEachSecond) {
    OutgoingPillFixture f;
    const auto at = f.composer.time.now() + 9s;
    f.composer.model->outbox.outgoing.set({ComposeSendStatus{
        .id = "s1", .draftID = "d1", .accountID = "a1", .subject = "Lunch", .phase = ComposeSendPhase::scheduled(at)}});
    EXPECT_TRUE(f.pill->isTicking());
    EXPECT_TRUE(f.pill->get_visible());
    ASSERT_NE(f.pill->outgoingLine(), nullptr);

    f.composer.model->outbox.outgoing.set({});
    EXPECT_FALSE(f.pill->isTicking());
    EXPECT_EQ(f.pill->outgoingLine(), nullptr);
    EXPECT_TRUE(f.pill->get_visible()) << "the line fades out in place first";
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !f.pill->get_visible(); }));
}

TEST(OutgoingPill, MailThatHasAllGoneKeepsNoTimer) {
    OutgoingPillFixture f;
    const ComposeSendStatus sent{.id = "s1", .draftID = "d1", .accountID = "a1", .subject = "Lunch",
                                 .phase = ComposeSendPhase::sent()};
    f.composer.model->outbox.outgoing.set({sent});
    EXPECT_FALSE(f.pill->isTicking()) << "a sent mail's line never changes again";
    EXPECT_EQ(f.pill->outgoingLine(), nullptr);

    ComposeSendStatus waiting = sent;
    waiting.id = "s2";
    waiting.draftID = "d2";
    waiting.phase = ComposeSendPhase::scheduled(f.composer.time.now() + 9s);
    f.composer.model->outbox.outgoing.set({sent, waiting});
    EXPECT_TRUE(f.pill->isTicking());
    ASSERT_NE(f.pill->outgoingLine(), nullptr);

    f.composer.model->outbox.outgoing.set({sent});
    EXPECT_FALSE(f.pill->isTicking());
}

TEST(OutgoingPill, ADiscardedReplyOfTheOpenThreadWaitsForAnotherThread) {
    OutgoingPillFixture f;
    f.inbox->openThread.set(ThreadSummary{.id = kComposerThread});
    f.discard(composerDraft("d1", kComposerThread, "reply words"));
    ASSERT_TRUE(f.composer.model->discarded.get());
    EXPECT_EQ(f.pill->discardedLine(), nullptr) << "the thread's reply area shows it";
    EXPECT_FALSE(f.pill->get_visible());

    f.inbox->openThread.set(ThreadSummary{.id = kOtherPillThread});
    ASSERT_NE(f.pill->discardedLine(), nullptr);
    EXPECT_TRUE(f.pill->get_visible());
    EXPECT_EQ(std::string(f.pill->discardedLine()->text().get_text()), "Draft discarded");

    g_signal_emit_by_name(f.pill->discardedLine()->undo().button().gobj(), "clicked");
    f.composer.main.runUntilIdle();
    EXPECT_FALSE(f.composer.model->discarded.get());
    ASSERT_TRUE(f.composer.model->session.get());
    EXPECT_EQ(f.composer.draft().body, "reply words");
    EXPECT_EQ(f.pill->discardedLine(), nullptr);
    // The line that was clicked goes once the loop is idle.
    iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
}

// The open thread's reply area shows every discarded draft of that thread, a forward as well.
TEST(OutgoingPill, ADiscardedForwardOfTheOpenThreadShowsOnlyInItsReplyArea) {
    OutgoingPillFixture f;
    f.inbox->openThread.set(ThreadSummary{.id = kComposerThread});
    f.discard(composerDraftOfKind("d1", DraftKind::forward));
    ASSERT_TRUE(f.composer.model->discarded.get());
    EXPECT_EQ(f.pill->discardedLine(), nullptr);
    f.inbox->openThread.set(ThreadSummary{.id = kOtherPillThread});
    EXPECT_NE(f.pill->discardedLine(), nullptr);
}

TEST(OutgoingPill, ADiscardedNewMailShowsWhateverThreadIsOpen) {
    OutgoingPillFixture f;
    f.inbox->openThread.set(ThreadSummary{.id = kComposerThread});
    f.discard(composerDraft("d1", std::nullopt, "new words"));
    EXPECT_NE(f.pill->discardedLine(), nullptr);
}

}  // namespace velmo
