#include "app/reading/reply_area.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/composer_card.hpp"
#include "app/composer/discarded_line.hpp"
#include "app/composer/outgoing_line_view.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/tour_anchor_frame.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/reading/reply_bar.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/reading/scripted_pane_actions_fixture.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const ThreadID kOtherThread{"a1", "t2"};

ThreadSummary replyThread(const ThreadID& id, std::string subject = "Lunch") {
    ThreadSummary summary;
    summary.id = id;
    summary.subject = std::move(subject);
    return summary;
}

ThreadMessage replyMessage(std::string id, bool fromMe = false, MessageMode mode = MessageMode::conversation,
                           std::vector<AttachmentSummary> files = {}) {
    ThreadMessage message;
    message.id = std::move(id);
    message.summary.id = message.id;
    message.summary.isFromMe = fromMe;
    message.summary.from = fromMe ? Participant{"Robin Hale", "robin@example.com"} : Participant{"Ann Berg", "ann@example.com"};
    message.mode = mode;
    message.files = std::move(files);
    return message;
}

void clickReply(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// The keys of the key caps inside the widget, in tree order.
std::vector<std::string> replyKeyCaps(Gtk::Widget& widget) {
    std::vector<std::string> keys;
    if (auto* cap = dynamic_cast<KeyHint*>(&widget)) keys.push_back(cap->key());
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        for (auto& key : replyKeyCaps(*child)) keys.push_back(std::move(key));
    }
    return keys;
}

// A composer model and a pane model on the same hand-run loop and virtual clock, the pane showing
// `kComposerThread` with one message from someone else.
struct ReplyModels {
    ComposerFixture f;
    std::shared_ptr<ScriptedPaneActions> actions = std::make_shared<ScriptedPaneActions>();
    std::shared_ptr<ThreadPaneModel> pane =
        ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), actions, *Calendar::gregorian("UTC"),
                              *Locale::named("en_US"), f.time.clock(), f.main.executor());

    ReplyModels() {
        f.model->start();
        show(kComposerThread, {replyMessage("m1")});
    }
    ~ReplyModels() {
        pane->open(std::nullopt);
        f.main.runUntilIdle();
    }
    void show(const ThreadID& thread, std::vector<ThreadMessage> messages, std::string subject = "Lunch") {
        pane->open(replyThread(thread, std::move(subject)));
        pane->messages.set(std::move(messages));
        f.main.runUntilIdle();
    }
    // The thread's kept draft, as the back end lists it.
    void keep(ComposeDraft draft) {
        f.model->threadDrafts.edit([&](auto& drafts) { drafts[*draft.thread] = draft; });
    }
    void openReply(ThreadID thread, DraftKind kind = DraftKind::reply) {
        ComposeDraft draft = composerDraft("open-" + thread.threadID, thread, "Typed inline");
        draft.kind = kind;
        f.openSession(std::move(draft));
    }
};

std::vector<std::string> chipTexts(ReplyBar& bar) {
    std::vector<std::string> texts;
    for (const auto& chip : bar.look().chips) texts.push_back(chip.text);
    return texts;
}

TEST(ReplyBar, AKeptDraftWithTextHidesTheQuickRepliesAndContinuesOnClick) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyBar bar(m.pane, m.f.model);
    EXPECT_EQ(chipTexts(bar), (std::vector<std::string>{"Yes", "No", "Thanks"}));
    ASSERT_NE(bar.quickReplies(), nullptr);
    EXPECT_EQ(bar.text().get_text(), "Reply to Ann");
    EXPECT_EQ(bar.keyHint().key(), "R");

    m.keep(composerDraft("kept", kComposerThread, "See you at noon"));
    EXPECT_EQ(bar.quickReplies(), nullptr);
    EXPECT_EQ(bar.text().get_text(), "Draft: See you at noon");
    EXPECT_TRUE(bar.text().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary)));
    EXPECT_FALSE(bar.text().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary)));
    EXPECT_EQ(bar.look().accessibleLabel, "Draft: See you at noon. Continue writing");

    clickReply(bar.replyButton());
    m.f.main.runUntilIdle();
    ASSERT_TRUE(m.f.model->session.get());
    EXPECT_EQ(m.f.model->session.get()->draft.id, "kept");
    // The draft now open counts as none: the bar offers a reply again.
    EXPECT_EQ(bar.text().get_text(), "Reply to Ann");
    EXPECT_FALSE(bar.look().chips.empty());
    EXPECT_TRUE(m.actions->calls.empty());
}

TEST(ReplyBar, AnEmptyKeptDraftCountsAsNone) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyBar bar(m.pane, m.f.model);
    m.keep(composerDraft("kept", kComposerThread, "\n\n-- \nRobin"));
    EXPECT_EQ(bar.text().get_text(), "Reply to Ann");
    EXPECT_FALSE(bar.look().continuesDraft);
    clickReply(bar.replyButton());
    m.f.main.runUntilIdle();
    EXPECT_EQ(m.actions->calls, (std::vector<ScriptedPaneActions::Call>{{ThreadPaneAction::reply, kComposerThread, std::nullopt}}));
}

TEST(ReplyBar, QuickRepliesFollowTheThreadsLastMessage) {
    GtkStarted gtk;
    AttachmentSummary invitation;
    invitation.messageID = "m2";
    invitation.attachmentID = "f1";
    invitation.filename = "INVITE.ICS";
    const struct {
        const char* name;
        std::vector<ThreadMessage> messages;
        std::string subject;
        std::vector<std::string> replies;
    } cases[] = {
        {"the user's own last message", {replyMessage("m1"), replyMessage("m2", true)}, "Lunch", {}},
        {"a calendar file in capitals",
         {replyMessage("m2", false, MessageMode::conversation, {invitation})},
         "Team",
         {"Yes", "No", "Maybe"}},
        {"a German invitation subject", {replyMessage("m2")}, "Einladung: Jour fixe", {"Yes", "No", "Maybe"}},
        {"a document", {replyMessage("m2", false, MessageMode::document)}, "News", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyModels m;
        m.show(kComposerThread, c.messages, c.subject);
        ReplyBar bar(m.pane, m.f.model);
        EXPECT_EQ(chipTexts(bar), c.replies);
        EXPECT_EQ(bar.quickReplies() != nullptr, !c.replies.empty());
        // With no row the column holds only the button.
        if (c.replies.empty()) EXPECT_EQ(bar.get_first_child(), bar.get_last_child());
    }
}

TEST(ReplyBar, AQuickReplyOpensTheReplyWithItsWordTypedAhead) {
    GtkStarted gtk;
    ReplyModels m;
    m.f.back->draftAnswer = composerDraft("d1", kComposerThread, "\n\n-- \nRobin");
    ReplyBar bar(m.pane, m.f.model);
    ASSERT_EQ(bar.chips().size(), 3u);
    clickReply(*bar.chips()[2]);
    m.f.main.runUntilIdle();
    ASSERT_FALSE(m.f.back->intents.empty());
    EXPECT_EQ(m.f.back->intents.back(), ComposeIntent::reply(kComposerThread));
    ASSERT_TRUE(m.f.model->session.get());
    EXPECT_EQ(m.f.model->session.get()->draft.body, "Thanks\n\n-- \nRobin");
}

TEST(ReplyBar, WithReplyUnavailableTheChipsSaySoAndAClickAsksThePane) {
    GtkStarted gtk;
    ReplyModels m;
    m.actions->supported = {};
    m.show(kComposerThread, {replyMessage("m1")});
    ReplyBar bar(m.pane, m.f.model);
    ASSERT_EQ(bar.chips().size(), 3u);
    EXPECT_EQ(bar.look().chips[0].accessibleLabel, "Reply Yes, not available yet");
    EXPECT_EQ(std::get<ContentButtonStyle>(bar.chips()[0]->style()), ContentButtonStyle{.isAvailable = false});
    EXPECT_TRUE(bar.hint().isEnabled());
    clickReply(*bar.chips()[0]);
    m.f.main.runUntilIdle();
    // The pane's reply shows its hint; no composer opens with the word.
    EXPECT_EQ(m.pane->hintedAction.get(), ThreadPaneAction::reply);
    EXPECT_TRUE(m.f.back->intents.empty());
    EXPECT_FALSE(m.f.model->session.get());
}

TEST(ReplyBarAccessibility, NamesTheChipsTheRowAndTheButton) {
    expectInAccessibleProcess([] {
        ReplyModels m;
        m.actions->supported = {};
        m.show(kComposerThread, {replyMessage("m1")});
        ReplyBar bar(m.pane, m.f.model);
        if (bar.quickReplies() == nullptr || bar.chips().empty()) return false;
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(bar.quickReplies()->gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(bar.quickReplies()->gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Quick replies") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(bar.chips()[0]->button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Reply Yes, not available yet") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(bar.replyButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Reply to Ann, not available yet") == nullptr;
        return held;
    });
}

TEST(ReplyArea, MovingToAnotherThreadSavesTheInlineReplyAsThatThreadsDraft) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    ASSERT_NE(area.bar(), nullptr);
    EXPECT_EQ(area.card(), nullptr);

    m.openReply(kComposerThread);
    ASSERT_NE(area.card(), nullptr);
    EXPECT_EQ(area.bar(), nullptr);

    // The back end lists what was saved as the thread's draft.
    m.f.back->storedDrafts = {composerDraft("open-t1", kComposerThread, "Typed inline")};
    m.show(kOtherThread, {replyMessage("m9")});
    EXPECT_FALSE(m.f.model->session.get());
    ASSERT_FALSE(m.f.back->saved.empty());
    EXPECT_EQ(m.f.back->saved.back().id, "open-t1");
    EXPECT_EQ(area.card(), nullptr);
    ASSERT_NE(area.bar(), nullptr);
    EXPECT_EQ(area.bar()->text().get_text(), "Reply to Ann");
    EXPECT_FALSE(area.bar()->look().continuesDraft);

    m.show(kComposerThread, {replyMessage("m1")});
    ASSERT_NE(area.bar(), nullptr);
    EXPECT_EQ(area.bar()->text().get_text(), "Draft: Typed inline");
}

TEST(ReplyArea, OnlyARepliesOrForwardOfThisThreadReplacesTheArea) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    const struct {
        const char* name;
        ComposeDraft draft;
        bool inline_;
    } cases[] = {
        {"a new mail", composerDraft("n1"), false},
        {"a reply of another thread", composerDraft("r2", kOtherThread, "Hi"), false},
        {"a forward of this thread", composerDraftOfKind("f1", DraftKind::forward), true},
        {"a reply of this thread", composerDraftOfKind("r1", DraftKind::reply), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.f.openSession(c.draft);
        EXPECT_EQ(area.card() != nullptr, c.inline_);
        EXPECT_EQ(area.bar() == nullptr, c.inline_);
        if (c.inline_) {
            // The card is what the tour points at while the reply is written.
            auto* frame = dynamic_cast<TourAnchorFrame*>(area.card()->get_parent()->get_parent());
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->target(), TourTarget::composer);
        }
        m.f.model->session.set(std::nullopt);
        m.f.main.runUntilIdle();
    }
}

TEST(ReplyArea, ADiscardedReplyOfThisThreadOffersUndoForTenSeconds) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    m.openReply(kComposerThread);
    m.f.model->discardDraft();
    m.f.main.runUntilIdle();
    ASSERT_NE(area.discardedLine(), nullptr);
    EXPECT_EQ(area.discardedLine()->text().get_text(), "Draft discarded");
    EXPECT_EQ(replyKeyCaps(area.discardedLine()->undo()), std::vector<std::string>{"Ctrl+Z"});
    ASSERT_NE(area.bar(), nullptr);
    // The line stands above the bar.
    EXPECT_EQ(area.discardedLine()->get_next_sibling(), static_cast<Gtk::Widget*>(area.barAnchor()));

    m.f.time.advance(9s);
    m.f.main.runUntilIdle();
    ASSERT_NE(area.discardedLine(), nullptr);
    clickReply(area.discardedLine()->undo());
    m.f.main.runUntilIdle();
    EXPECT_EQ(area.discardedLine(), nullptr);
    ASSERT_TRUE(m.f.model->session.get());
    EXPECT_EQ(m.f.model->session.get()->draft.id, "open-t1");
    EXPECT_NE(area.card(), nullptr);

    // Left alone, the line goes after ten seconds.
    m.f.model->discardDraft();
    m.f.main.runUntilIdle();
    EXPECT_NE(area.discardedLine(), nullptr);
    m.f.time.advance(10s);
    m.f.main.runUntilIdle();
    EXPECT_EQ(area.discardedLine(), nullptr);

    // Another thread's discard shows nothing here.
    m.openReply(kOtherThread);
    m.f.model->discardDraft();
    m.f.main.runUntilIdle();
    EXPECT_TRUE(m.f.model->discarded.get());
    EXPECT_EQ(area.discardedLine(), nullptr);
}

TEST(ReplyArea, ThisThreadsSendInItsUndoWindowShowsItsLineAboveTheBar) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    const auto sending = [&](const ThreadID& thread) {
        ComposeSendStatus status;
        status.id = "s-" + thread.threadID;
        status.draftID = "d-" + thread.threadID;
        status.thread = thread;
        status.accountID = "a1";
        status.subject = "Lunch";
        status.phase = ComposeSendStatus::Phase::scheduled(m.f.time.now() + 10s);
        return status;
    };
    m.f.back->outgoingStream.yield({sending(kOtherThread)});
    m.f.main.runUntilIdle();
    EXPECT_EQ(area.outgoingLine(), nullptr);
    m.f.back->outgoingStream.yield({sending(kOtherThread), sending(kComposerThread)});
    m.f.main.runUntilIdle();
    ASSERT_NE(area.outgoingLine(), nullptr);
    EXPECT_EQ(area.outgoingLine()->get_next_sibling(), static_cast<Gtk::Widget*>(area.barAnchor()));
}

TEST(ReplyArea, TheUsersOwnReplyArrivingNewestIsUnfoldedAndScrolledTo) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    const int serial = m.pane->scrollSerial.get();
    m.pane->messages.set({replyMessage("m1"), replyMessage("m2")});
    m.f.main.runUntilIdle();
    EXPECT_EQ(m.pane->scrollSerial.get(), serial);
    m.pane->messages.set({replyMessage("m1"), replyMessage("m2"), replyMessage("m3", true)});
    m.f.main.runUntilIdle();
    ASSERT_TRUE(m.pane->scrollRequest.get());
    EXPECT_EQ(m.pane->scrollRequest.get()->id, "m3");
    EXPECT_EQ(m.pane->scrollSerial.get(), serial + 1);
}

TEST(ReplyArea, TheBarAnchorsTheThreadReminderOnlyWithoutAFollowUp) {
    GtkStarted gtk;
    ReplyModels m;
    ReplyArea area(m.pane, m.f.model);
    const auto reminderAnchor = [&]() -> Gtk::Widget* {
        const auto anchors = collectComposerAnchors(area);
        Gtk::Widget* const* found = anchors.anchorFor(ComposerModel::Tray::threadReminder(kComposerThread));
        return found != nullptr ? *found : nullptr;
    };
    EXPECT_EQ(reminderAnchor(), static_cast<Gtk::Widget*>(area.barAnchor()));
    EXPECT_EQ(area.barAnchor()->target(), TourTarget::replyField);
    m.f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .remindAt = m.f.time.now() + 3h}});
    m.f.main.runUntilIdle();
    EXPECT_EQ(reminderAnchor(), nullptr);
}

}  // namespace
}  // namespace velmo
