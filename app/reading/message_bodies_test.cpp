/*
 * Drives the conversation and missing bodies against a real ThreadPaneModel: a test builds a body
 * by hand, clicks one of its buttons, then checks both the model's per-message sets and the
 * labels, blocks and button states that follow. The fixture opens a thread from an empty inbox
 * source before each test and closes it afterwards. Checks come straight after a click, without
 * running the executor, so a change must reach the body during the click itself.
 */
#include "app/reading/message_bodies.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// The id is fixed, so a switch the pane keeps for this message is looked up under "m-1" in the
// tests.
ThreadMessage bodyMessage(ThreadMessage::Content content, std::string preview = {}) {
    ThreadMessage made;
    made.id = "m-1";
    made.content = std::move(content);
    made.preview = std::move(preview);
    return made;
}

// A click as the button's own gesture ends it.
void clickBodyButton(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

TextBlock bodyBlock(TextBlock::Kind kind, std::string text) { return TextBlock{kind, LinkedText{std::move(text), {}}}; }

// Members are declared in the order they depend on each other: GTK is started before the window is
// made, and the executor exists before the pane takes it. Destruction runs the other way, so the
// pane goes before its executor.
class MessageBodiesTest : public testing::Test {
protected:
    // Work queued by opening the thread is run here, so that a test starts from a settled pane.
    void SetUp() override {
        ThreadSummary summary;
        summary.id = {"a", "t-1"};
        pane->open(summary);
        main.runUntilIdle();
    }
    // Closing the thread can queue more work, so the executor is drained after it, while pane and
    // executor both still exist.
    void TearDown() override {
        window.unset_child();
        pane->open(std::nullopt);
        main.runUntilNoWork();
    }

    GtkStarted gtk;
    ManualMainExecutor main;
    // A fixed calendar, locale and clock keep the pane independent of the machine the tests run
    // on.
    std::shared_ptr<ThreadPaneModel> pane =
        ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, *Calendar::gregorian("UTC"),
                              *Locale::named("en-US"), [] { return WallTime(); }, main.executor());
    Gtk::Window window;
};

TEST_F(MessageBodiesTest, AConversationShowsItsBlocksAndOffersItsQuotedTextOnlyWhenItHasAFullText) {
    const std::vector<TextBlock> own = {bodyBlock(TextBlock::Kind::paragraph, "Sounds good."),
                                        bodyBlock(TextBlock::Kind::quote, "Shall we meet at 10?")};
    {
        // The inner scope ends this body, and with it its subscription, before a second body for
        // the same id is made.
        ConversationBody body(bodyMessage(ThreadMessage::Conversation{own, std::nullopt}), pane);
        EXPECT_EQ(body.quotedTextButton(), nullptr);
        ASSERT_EQ(body.blocks().size(), 2u);
        auto* quote = dynamic_cast<QuoteBlock*>(body.blocks()[1].get());
        ASSERT_NE(quote, nullptr);
        EXPECT_EQ(quote->text().get_margin_start(), QuoteBlock::kIndent);
        EXPECT_TRUE(quote->text().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary)));
        EXPECT_EQ(dynamic_cast<QuoteBlock*>(body.blocks()[0].get()), nullptr);
    }

    // Three lines give three blocks, paragraph, quote, paragraph, while the message's own list has
    // two. The number of blocks therefore tells which of the two texts is showing.
    const std::string full = "Sounds good.\n> Shall we meet at 10?\nSee you then.\n";
    const auto fullBlocks = ThreadMessageRule::blocks(full);
    ASSERT_EQ(fullBlocks.size(), 3u);
    ConversationBody body(bodyMessage(ThreadMessage::Conversation{own, full}), pane);
    ASSERT_NE(body.quotedTextButton(), nullptr);
    EXPECT_EQ(body.quotedTextTitle(), "Show quoted text");
    EXPECT_FALSE(std::get<IconButtonStyle>(body.quotedTextButton()->style()).isActive);

    clickBodyButton(*body.quotedTextButton());
    EXPECT_TRUE(pane->showsFullText->contains("m-1"));
    EXPECT_EQ(body.quotedTextTitle(), "Hide quoted text");
    EXPECT_TRUE(std::get<IconButtonStyle>(body.quotedTextButton()->style()).isActive);
    // The full text's blocks: the quote between its two paragraphs.
    ASSERT_EQ(body.blocks().size(), 3u);
    // Index 1 is a quote in both forms, so the block after it is checked too: only the full text
    // has a paragraph there.
    EXPECT_NE(dynamic_cast<QuoteBlock*>(body.blocks()[1].get()), nullptr);
    EXPECT_EQ(dynamic_cast<QuoteBlock*>(body.blocks()[2].get()), nullptr);

    clickBodyButton(*body.quotedTextButton());
    EXPECT_EQ(body.quotedTextTitle(), "Show quoted text");
    EXPECT_EQ(body.blocks().size(), 2u);
}

// The button says in its state, as well as in its name, whether the quote is shown.
TEST_F(MessageBodiesTest, TheQuotedTextButtonIsExpandedWhileTheQuoteShows) {
    // The lambda gathers its checks in one returned bool instead of using test expectations
    // inside.
    expectInAccessibleProcess([this] {
        const std::vector<TextBlock> own = {bodyBlock(TextBlock::Kind::paragraph, "Sounds good.")};
        const std::string full = "Sounds good.\n> Shall we meet at 10?\n";
        ConversationBody body(bodyMessage(ThreadMessage::Conversation{own, full}), pane);
        const auto expanded = [&](gboolean wanted) {
            if (body.quotedTextButton() == nullptr) return false;
            auto* button = GTK_ACCESSIBLE(body.quotedTextButton()->button().gobj());
            const char* name = wanted ? "Hide quoted text" : "Show quoted text";
            // GTK's check functions return null when the value matches and a string describing the
            // actual value otherwise, so null means success here.
            return gtk_test_accessible_check_state(button, GTK_ACCESSIBLE_STATE_EXPANDED, wanted) == nullptr &&
                   gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL, name) == nullptr;
        };
        bool held = expanded(FALSE);
        clickBodyButton(*body.quotedTextButton());
        held = held && body.quotedTextTitle() == "Hide quoted text" && expanded(TRUE);
        clickBodyButton(*body.quotedTextButton());
        return held && expanded(FALSE);
    });
}

// Pressed from the keyboard, the button keeps it and is renamed in place, so a screen reader
// hears its new state and name on the node it is on.
TEST_F(MessageBodiesTest, TheQuotedTextButtonKeepsTheKeyboardAcrossItsToggle) {
    const std::vector<TextBlock> own = {bodyBlock(TextBlock::Kind::paragraph, "Sounds good.")};
    const std::string full = "Sounds good.\n> Shall we meet at 10?\n";
    ConversationBody body(bodyMessage(ThreadMessage::Conversation{own, full}), pane);
    // Focus needs a widget inside a window, so this test is the one that puts the body into the
    // fixture's.
    window.set_child(body);
    window.present();
    Gtk::Button& button = body.quotedTextButton()->button();
    ASSERT_TRUE(button.grab_focus());
    for (const char* title : {"Hide quoted text", "Show quoted text"}) {
        clickBodyButton(*body.quotedTextButton());
        // Compares addresses: a button rebuilt by the toggle would look the same but would have
        // lost the focus and the screen reader's place.
        ASSERT_EQ(&body.quotedTextButton()->button(), &button) << title;
        EXPECT_TRUE(button.has_focus()) << title;
        // The quote's blocks come and go above the button.
        Gtk::Widget* below = body.blocks().back()->get_next_sibling();
        // The button sits inside wrappers, so the sibling after the last block is tested as its
        // ancestor, not as the button itself.
        EXPECT_TRUE(below != nullptr && button.is_ancestor(*below)) << title;
    }
}

TEST_F(MessageBodiesTest, AMissingBodySaysWhyAndOffersARetryOnlyAfterAFailure) {
    struct Case {
        MessageBodyState state;
        bool offline;
        std::string notice;
        bool retries;
    };
    // The last two rows pair being offline with two different states and expect one notice: being
    // offline is named ahead of the state.
    const std::vector<Case> cases = {
        {MessageBodyState::loading, false, "Loading this message.", false},
        {MessageBodyState::failed, false, "Couldn\u2019t load this message.", true},
        {MessageBodyState::none, false, "The rest of this message isn\u2019t on this computer yet.", false},
        {MessageBodyState::loaded, true, "You\u2019re offline. This message will load when you\u2019re back.", false},
        {MessageBodyState::none, true, "You\u2019re offline. This message will load when you\u2019re back.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // Set before the body is made, so its constructor has to read the current value and cannot
        // wait for a change.
        pane->isOffline.set(c.offline);
        MissingBody body(bodyMessage(ThreadMessage::Missing{c.state}, "Hello Ann, the plan"), c.state, pane);
        EXPECT_EQ(std::string(body.preview().get_text()), "Hello Ann, the plan");
        EXPECT_NE(body.preview().get_parent(), nullptr);
        EXPECT_EQ(std::string(body.notice().get_text()), c.notice);
        EXPECT_EQ(body.retryButton() != nullptr, c.retries);
    }
    // Back online, or the notice after the retry would be the offline one.
    pane->isOffline.set(false);

    MissingBody body(bodyMessage(ThreadMessage::Missing{MessageBodyState::failed}), MessageBodyState::failed, pane);
    EXPECT_EQ(body.preview().get_parent(), nullptr);  // no preview, no paragraph
    ASSERT_NE(body.retryButton(), nullptr);
    EXPECT_EQ(body.retryTitle()->text(), "Try again");
    EXPECT_TRUE(body.retryButton()->is_sensitive());

    // The executor is not run after this click, so the checks below see the retry while it is
    // still under way.
    clickBodyButton(*body.retryButton());
    EXPECT_TRUE(pane->retrying->contains("m-1"));
    EXPECT_EQ(std::string(body.notice().get_text()), "Loading this message.");
    EXPECT_EQ(body.retryTitle()->text(), "Trying again");
    EXPECT_FALSE(body.retryButton()->is_sensitive());
}

}  // namespace
}  // namespace velmo
