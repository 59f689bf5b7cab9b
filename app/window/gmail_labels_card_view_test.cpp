/*
 * Drives the labels card and its host through a shared labels model and reads back sizes, keyboard
 * focus, accessible state and drawn blurs. The card tests fill the model with reviewing before
 * they build a card and lay it out; the host tests build the host first, so that they see the card
 * arrive. Layout, focus and fades settle only while the main loop runs, so expectations on them
 * wait in iterateMainLoopUntil, while changes that the card or host takes from a model are mostly
 * read straight after the call.
 */
#include "app/window/gmail_labels_card_view.hpp"

#include <gtest/gtest.h>

#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <iostream>
#include <string>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/labels_window_fixture.hpp"
#include "app/window/gmail_labels_host.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// The account is fixed to "A", the one reviewing delivers for. The defaults give a label with
// neither a proposal nor a space, so a test spells out only what it checks.
LabelOverview cardLabel(std::string id, std::string name, std::int64_t threads = 2,
                        std::optional<Stack> proposed = std::nullopt, bool hasSpace = false) {
    return {.accountID = "A", .labelID = std::move(id), .name = std::move(name), .threadCount = threads,
            .proposedStack = proposed, .hasSpace = hasSpace};
}

// The signal's handlers run before this returns, with no pointer event involved, so the model's
// new state can be read on the next line.
void clickCardButton(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// The radii of the blurs the shown widget draws, outermost first.
std::vector<float> blurRadii(Gtk::Widget& shown) {
    // The blur nodes live inside this node's tree, so their radii are copied out before the root
    // is released.
    GskRenderNode* node = widgetRenderNode(shown);
    std::vector<float> radii;
    for (GskRenderNode* blur : renderNodes(node, GSK_BLUR_NODE)) radii.push_back(gsk_blur_node_get_radius(blur));
    // A widget that draws nothing can give a null node, which GSK's unref does not accept.
    if (node) gsk_render_node_unref(node);
    return radii;
}

struct LabelsCardTest : LabelsWindowFixture {

    // The order matters: the account list comes first, then the labels of "A", with the main queue
    // run after each step so that the model has taken one result before the next. A failed ASSERT
    // leaves only this helper, not the calling test.
    void reviewing(std::vector<LabelOverview> list) {
        labels->start();
        main.runUntilIdle();
        ASSERT_TRUE(source->deliverAwaiting({"A"}));
        main.runUntilIdle();
        ASSERT_TRUE(source->deliver("A", std::move(list)));
        main.runUntilIdle();
    }
    // The card laid out in a window of that size.
    void layOut(GmailLabelsCardView& card, int width, int height) {
        window.set_default_size(width, height);
        window.set_child(card);
        window.present();
        // Presenting only asks for a layout; the sizes come with a later turn of the main loop.
        // Reading them earlier would give zero or the previous layout's numbers.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return card.get_width() == width && card.card().get_width() > 0; }));
    }
};

TEST_F(LabelsCardTest, TheCardTakesItsWidthFromTheWindowAndNeverGrowsPastTheHeightLessSixtyEight) {
    std::vector<LabelOverview> many;
    // Thirty rows of at least 64 with gaps of 4 need 30 × 64 + 29 × 4 = 2036 pixels, far over both
    // windows' limits, so the height limit is what decides.
    for (int index = 0; index < 30; ++index) many.push_back(cardLabel("L" + std::to_string(index), "Label " + std::to_string(index)));
    reviewing(std::move(many));
    // The widths follow min(width − 48, 600): 500 gives 452, while 1000 would give 952 and stops
    // at 600.
    const struct {
        const char* name;
        int width, height, cardWidth;
    } sizes[] = {{"narrow", 500, 600, 452}, {"wide", 1000, 700, 600}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.name);
        GmailLabelsCardView card(labels, false, [] {});
        layOut(card, c.width, c.height);
        EXPECT_EQ(card.card().get_width(), c.cardWidth);
        EXPECT_LE(card.card().get_height(), c.height - 68);
        // Together with the upper bound this allows a single pixel of rounding: 531 or 532 in the
        // 600 high window, 631 or 632 in the 700 high one.
        EXPECT_GE(card.card().get_height(), c.height - 68 - 1) << "thirty labels fill the card to its limit";
        for (GmailLabelRow* row : card.rows()) EXPECT_GE(row->get_height(), 64);
        // The card dies at the end of this pass while the window lives on for the next, so it is
        // taken out first.
        window.unset_child();
    }
}

TEST_F(LabelsCardTest, TheCardIsAModalDialogNamedByItsTitleThatTakesTheKeyboardAsItShows) {
    // As every card of the first run: a reader that met no focus before names a focused control's
    // containers only up to a dialog, and says its title as the keyboard enters it.
    expectInAccessibleProcess([this] {
        // One verdict covers both cases. The loop goes on after a failure, so the error output
        // names each case that failed.
        bool held = true;
        reviewing({cardLabel("L1", "Clients", 87, Stack::mustSee)});
        for (const bool isInFirstRun : {true, false}) {
            GmailLabelsCardView card(labels, isInFirstRun, [] {});
            layOut(card, 900, 800);
            auto* node = GTK_ACCESSIBLE(card.card().gobj());
            // GTK's check functions return null when the value matches and a text with the actual
            // value when it does not, so null means success here.
            const bool named =
                gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_DIALOG) &&
                gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                   std::string(LabelsCardLook::kTitle).c_str()) == nullptr &&
                gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE) == nullptr;
            const bool focused = iterateMainLoopUntil([&] { return card.card().has_focus(); });
            if (!named || !focused) std::cerr << (isInFirstRun ? "first run" : "later") << ": named " << named
                                              << ", focused " << focused << "\n";
            held = held && named && focused;
            window.unset_child();
        }
        return held;
    });
}

TEST_F(LabelsCardTest, TheRowAKeyMoveReachesTakesTheKeyboardWithItsRingAndAClickedRowTakesItWithout) {
    // A screen reader reads what holds the keyboard: a highlight moved under the card's own focus
    // said nothing. The router takes the arrows before the toolkit sees them, so no ring showed.
    reviewing({cardLabel("L1", "Clients", 87), cardLabel("L2", "Newsletters", 58), cardLabel("L3", "Travel", 1)});
    GmailLabelsCardView card(labels, true, [] {});
    layOut(card, 900, 800);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return card.card().has_focus(); }));
    // The row's parent is what takes the keyboard, not the GmailLabelRow itself, so focus and ring
    // are looked for there.
    const auto slot = [&](std::size_t index) -> Gtk::Widget& { return *card.rows()[index]->get_parent(); };
    // The highlight starts on row 0 of three: down reaches 1, then 2, the third down stays on 2
    // because there is no row after it, and up returns to 1.
    for (const auto& [key, reached] : {std::pair{InboxKey::Special::down, 1u}, {InboxKey::Special::down, 2u},
                                       {InboxKey::Special::down, 2u}, {InboxKey::Special::up, 1u}}) {
        SCOPED_TRACE(reached);
        EXPECT_TRUE(labels->handleReviewKey(InboxKey::special(key)));
        EXPECT_TRUE(iterateMainLoopUntil([&, at = reached] { return slot(at).has_focus(); }));
        EXPECT_TRUE(ringsKeyboardFocus(slot(reached)));
    }
    // The key moves above left focus drawing on. Without this reset the check after the click
    // would see their ring and not what the click did.
    window.set_focus_visible(false);
    clickCardButton(card.rows()[0]->stackChip(0));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return slot(0).has_focus(); }));
    EXPECT_FALSE(window.get_focus_visible()) << "a click draws no ring";
    // The keys left the highlight on L2, so this shows that a click on a chip also moves it to
    // that chip's row.
    EXPECT_EQ(labels->highlighted.get(), "L1");
    window.unset_child();
}

TEST_F(LabelsCardTest, EachRowIsAListItemNamedByItsFirstLineAndSelectedWhileHighlighted) {
    expectInAccessibleProcess([this] {
        reviewing({cardLabel("L1", "Clients", 87), cardLabel("L2", "Travel", 1)});
        GmailLabelsCardView card(labels, false, [] {});
        layOut(card, 900, 800);
        bool held = true;
        // The count is part of the name, and one thread takes the singular.
        const char* names[] = {"Clients, 87 threads", "Travel, 1 thread"};
        for (std::size_t index = 0; index < 2; ++index) {
            auto* node = GTK_ACCESSIBLE(card.rows()[index]->get_parent()->gobj());
            const bool item =
                gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_LIST_ITEM) &&
                gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, names[index]) == nullptr &&
                gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_SELECTED, index == 0) == nullptr;
            if (!item) std::cerr << names[index] << " is no list item so named and selected\n";
            held = held && item;
        }
        window.unset_child();
        return held;
    });
}

TEST_F(LabelsCardTest, AFewLabelsShowWithoutScrollingAtEitherWidth) {
    reviewing({cardLabel("L1", "Clients", 87, Stack::mustSee), cardLabel("L2", "Newsletters", 58)});
    for (const int width : {500, 1000}) {
        SCOPED_TRACE(width);
        GmailLabelsCardView card(labels, false, [] {});
        layOut(card, width, 800);
        const auto scroll = card.scroller().get_vadjustment();
        // Both values can be zero before the scroller has its size, and 0 ≤ 0 would pass without
        // checking anything.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return scroll->get_page_size() > 0; }));
        // Content no taller than the page leaves nothing to scroll. At 500 the card is only 452
        // wide and its text wraps onto more lines, so a height measured for a wider card would
        // show up here as overflow.
        EXPECT_LE(scroll->get_upper(), scroll->get_page_size()) << "the wrapped introduction fits the card";
        window.unset_child();
    }
}

TEST_F(LabelsCardTest, ChipsShowTheChoiceKeysShowOnTheHighlightedRowAndClicksReachTheModel) {
    reviewing({cardLabel("L1", "Bills", 1234), cardLabel("L2", "Trips", 3, std::nullopt, true),
               cardLabel("L3", "News", 9, Stack::low)});
    GmailLabelsCardView card(labels, false, [] {});
    layOut(card, 900, 800);
    ASSERT_EQ(card.rows().size(), 3U);
    GmailLabelRow& bills = *card.rows()[0];
    EXPECT_EQ(card.primaryButton().title().title(), "Use these labels") << "News is proposed for Low priority";

    clickCardButton(bills.stackChip(1));
    main.runUntilIdle();
    // Chip 1 stands for fyi. The choice is held as an edit under the label's id, and exactly one
    // of the three chips shows it.
    EXPECT_EQ(labels->edits->at("L1").stack, Stack::fyi);
    EXPECT_TRUE(bills.stackChip(1).isToggled());
    EXPECT_FALSE(bills.stackChip(0).isToggled());
    EXPECT_FALSE(bills.stackChip(2).isToggled());
    // A second click on the chosen chip takes the choice back, leaving the label with no stack.
    clickCardButton(bills.stackChip(1));
    for (std::size_t index = 0; index < 3; ++index) EXPECT_FALSE(bills.stackChip(index).isToggled()) << index;

    // Keys show on the highlighted row alone; a label with a space has no space chip.
    labels->highlighted.set("L2");
    // The main loop does not run between setting the highlight and these checks, so the card must
    // update its rows within the set itself.
    GmailLabelRow& trips = *card.rows()[1];
    EXPECT_EQ(trips.look().chips[0].key, "1");
    EXPECT_FALSE(card.rows()[0]->look().chips[0].key);
    EXPECT_EQ(trips.spaceChip(), nullptr);
    ASSERT_NE(bills.spaceChip(), nullptr);
    clickCardButton(*bills.spaceChip());
    EXPECT_TRUE(labels->edits->at("L1").makesSpace);
    // The highlight was on L2, so the space chip moves it to its own row just as a stack chip
    // does.
    EXPECT_EQ(labels->highlighted.get(), "L1");

    // Later puts the review off; the card has nothing left to show.
    g_signal_emit_by_name(card.quietButton().button().button().gobj(), "clicked");
    EXPECT_FALSE(labels->hasReviewLabels());
    EXPECT_TRUE(card.rows().empty());
}

TEST_F(LabelsCardTest, TheFailureLineShowsWhileTheSaveFailedAndTheFirstRunGoesBack) {
    reviewing({cardLabel("L1", "Bills")});
    int backs = 0;
    // With the first run flag set, the quiet button reads "Back" and calls this callback; without
    // it, the same button puts the review off.
    GmailLabelsCardView card(labels, true, [&] { ++backs; });
    layOut(card, 900, 800);
    EXPECT_FALSE(card.failureLine().get_visible());
    labels->failedToSave.set(true);
    EXPECT_TRUE(card.failureLine().get_visible());
    EXPECT_EQ(card.quietButton().title().title(), "Back");
    g_signal_emit_by_name(card.quietButton().button().button().gobj(), "clicked");
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(labels->hasReviewLabels()) << "the first run's back leaves the review to its host";
}

TEST_F(LabelsCardTest, TheHostCoversItsContentWhileReviewingAndStepsAsideForTheSettings) {
    Gtk::Box content;
    GmailLabelsHost host({.labels = labels, .settings = settings});
    host.setContent(&content);
    window.set_default_size(900, 700);
    window.set_child(host);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host.get_width() > 0; }));
    EXPECT_FALSE(host.showsCard());
    EXPECT_EQ(host.card(), nullptr);
    EXPECT_TRUE(content.get_can_target());

    // The host is already in the window, so the card can only come from its subscriptions to the
    // model.
    reviewing({cardLabel("L1", "Bills")});
    EXPECT_TRUE(host.showsCard());
    ASSERT_NE(host.card(), nullptr);
    EXPECT_FALSE(content.get_can_target());

    settings->open();
    main.runUntilIdle();
    EXPECT_FALSE(host.showsCard());
    EXPECT_TRUE(content.get_can_target());
    // showsCard turns false at once, but the card object stays until its fade ends, so its removal
    // has to be waited for.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host.card() == nullptr; })) << "the card fades out and goes";
    settings->close();
    main.runUntilIdle();
    EXPECT_TRUE(host.showsCard());
    // The new card is made within the model's notification, so it exists before any frame of its
    // fade.
    EXPECT_NE(host.card(), nullptr);

    // With animation off the fade reaches its end inside this call, so the card is gone without
    // waiting.
    withoutAnimation([&] { labels->putOffReview(); });
    EXPECT_EQ(host.card(), nullptr);
    EXPECT_TRUE(content.get_can_target());
    window.unset_child();
    host.setContent(nullptr);
}

TEST_F(LabelsCardTest, TheContentIsBlurredWhileTheCardShowsUnlessTransparencyIsReduced) {
    Gtk::Label content("Inbox");
    // This program's tests run under the desktop's high contrast, which reduces transparency.
    const auto clearDesktop = [] { return false; };
    auto host = std::make_unique<GmailLabelsHost>(
        GmailLabelsHost::Models{.labels = labels, .settings = settings, .desktopReducesTransparency = clearDesktop});
    host->setContent(&content);
    window.set_default_size(900, 700);
    window.set_child(*host);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_width() > 0; }));
    EXPECT_TRUE(blurRadii(*host).empty());

    reviewing({cardLabel("L1", "Bills")});
    // The radius grows with the layer's opacity, so exactly 18 is met only once the fade is
    // complete; halfway it would be 9.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return blurRadii(*host) == std::vector<float>{18}; }))
        << "the blur fades in with the card";
    EXPECT_DOUBLE_EQ(host->backdropOpacity(), 0.9);
    labels->putOffReview();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host->card() == nullptr; }));
    EXPECT_TRUE(blurRadii(*host).empty()) << "and goes with it";
    window.unset_child();
    // A GTK widget has one parent at a time, so the content leaves this host before the next one
    // takes it.
    host->setContent(nullptr);

    host = std::make_unique<GmailLabelsHost>(
        GmailLabelsHost::Models{.labels = labels, .settings = settings, .reducesTransparency = true,
                                .desktopReducesTransparency = clearDesktop});
    host->setContent(&content);
    window.set_child(*host);
    // The labels delivered earlier are still in the model, so naming the account again is enough
    // to bring the review back.
    labels->reviewAccountID.set("A");
    main.runUntilIdle();
    ASSERT_TRUE(host->showsCard());
    // Frames have to pass before the absence of a blur means anything, since the blur would be
    // zero at the start of a fade anyway.
    waitForFrames(*host);
    EXPECT_TRUE(blurRadii(*host).empty());
    EXPECT_DOUBLE_EQ(host->backdropOpacity(), 1.0);
    window.unset_child();
    host->setContent(nullptr);
}

}  // namespace
}  // namespace velmo
