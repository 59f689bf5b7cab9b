/*
 * Checks the pictures by building them from real widgets and reading back what they show. The card
 * tests share a fixture that puts a session into a composer model and makes the card from it, so a
 * test can press buttons and then look at the model. The last test takes the draft commands
 * through GTK's measure and allocate steps by hand.
 */
#include "app/showcase/site_composer_parts.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/design/key_hint.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/showcase/detail/site_commands.hpp"
#include "app/showcase/site_field_text.hpp"
#include "app/showcase/site_parts_fixture.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"

namespace velmo {
namespace {

TEST(SiteRewriteTray, OnlyTheFirstAlternativeIsHighlightedWithAnOpaqueCapAndNotesShowOnlyWhenSet) {
    GtkStarted started;
    SiteRewriteTray tray({{"Shorter", "Thanks."}, {std::nullopt, "Thank you."}, {"Warmer", "Thank you so much."}},
                         std::nullopt);
    ASSERT_EQ(tray.rows().size(), 3U);
    EXPECT_TRUE(tray.rows()[0].isHighlighted);
    EXPECT_EQ(tray.rows()[0].cap->key(), "Enter");
    EXPECT_EQ(tray.rows()[0].cap->get_opacity(), 1);
    for (std::size_t index = 1; index < 3; ++index) {
        EXPECT_FALSE(tray.rows()[index].isHighlighted);
        // The other caps are hidden by opacity alone, so they exist in each row and can still be
        // asked.
        EXPECT_EQ(tray.rows()[index].cap->get_opacity(), 0);
    }
    EXPECT_FALSE(tray.rows()[1].title);
    EXPECT_EQ(tray.notesLine(), nullptr);
    EXPECT_EQ(tray.panel().label(), "Rewrite");

    SiteRewriteTray noted({{std::nullopt, "Thanks."}}, "Plain words");
    EXPECT_NE(noted.notesLine(), nullptr);
}

class SiteReplyCardTest : public ::testing::Test {
protected:
    GtkStarted started;
    ComposerFixture fixture;

    // The session is set first because the card is made from what the model holds. The draft is
    // taken by value, so a test can go on using its own.
    SiteParts::ReplyCard open(ComposeDraft draft, bool showsCc, bool showsBcc) {
        fixture.model->session.set(ComposerSession{.draft = std::move(draft), .showsCc = showsCc, .showsBcc = showsBcc});
        auto card = SiteParts::replyCard(fixture.model);
        EXPECT_TRUE(card);
        return *card;
    }
};

TEST_F(SiteReplyCardTest, ASessionShowingCcAndBccHasNeitherButtonAndNoPressChangesTheModel) {
    auto draft = composerDraftOfKind("d1", DraftKind::reply);
    draft.to = {{"Maya Lind", "maya@example.com"}, {"", "team@example.com"}};
    draft.quotedSender = "Maya Lind";
    SiteReplyCard shown(open(draft, false, false));
    EXPECT_EQ(shown.fieldButtons().size(), 2U);
    EXPECT_EQ(shown.chips().size(), 2U);
    ASSERT_NE(shown.quoteLine(), nullptr);
    EXPECT_EQ(shown.quoteLine()->get_text(), "Quotes the mail from Maya Lind.");
    EXPECT_EQ(std::string(shown.body().get_text()), draft.body.empty() ? "Write a reply" : draft.body);

    // This sets the session anew on the model that `shown` still watches; the field buttons
    // checked here come from the copy in `both`.
    SiteReplyCard both(open(draft, true, true));
    EXPECT_TRUE(both.fieldButtons().empty());

    // Every button, the send button's and the chips' remove buttons included, is inert.
    pressEveryButton(both);
    // Lets work that a press may have queued run first, so that a late change to the model would
    // be caught too.
    fixture.main.runUntilIdle();
    ASSERT_TRUE(fixture.model->session.get());
    EXPECT_EQ(fixture.model->recipients(ComposerField::to).size(), 2U);
    EXPECT_TRUE(std::holds_alternative<ComposerSendState::Idle>(fixture.model->sendState.get().value));
}

TEST_F(SiteReplyCardTest, AForwardsEmptyBodyAsksForANoteAndShowsNoQuoteLine) {
    auto draft = composerDraftOfKind("d1", DraftKind::forward);
    draft.body = "";
    draft.quotedSender = "Maya Lind";
    SiteReplyCard card(open(draft, false, false));
    EXPECT_EQ(card.body().get_text(), "Add a note");
    // The text alone cannot tell a prompt from a body with the same words.
    EXPECT_TRUE(card.body().showsPrompt());
    EXPECT_EQ(card.quoteLine(), nullptr);
}

TEST(SiteCommands, ShowsTheFirstVariantThatFitsElseTheLast) {
    GtkStarted started;
    detail::SiteCommands commands;
    int minimum = 0;
    int natural = 0;
    int baseline = 0;
    commands.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
    // The widths have to differ, or the steps below could not tell the variants apart.
    ASSERT_LT(minimum, natural);
    int height = 0;
    commands.measure(Gtk::Orientation::VERTICAL, -1, height, height, baseline, baseline);
    // At the natural width the first variant fits. One pixel less rules it out, so position 1 or 2
    // shows, and at the minimum the last one, position 3, is left.
    commands.size_allocate(Gtk::Allocation(0, 0, natural, height), -1);
    EXPECT_EQ(commands.shown(), 0U);
    commands.size_allocate(Gtk::Allocation(0, 0, natural - 1, height), -1);
    EXPECT_GT(commands.shown(), 0U);
    EXPECT_LT(commands.shown(), 3U);
    commands.size_allocate(Gtk::Allocation(0, 0, minimum, height), -1);
    EXPECT_EQ(commands.shown(), 3U);
    // A width of 1 is too small even for the last variant, which stays shown all the same.
    commands.size_allocate(Gtk::Allocation(0, 0, 1, height), -1);
    EXPECT_EQ(commands.shown(), 3U);
}

}  // namespace
}  // namespace velmo
