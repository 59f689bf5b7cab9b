/*
 * Drives a To and a Cc row that share one composer model and one focus value, in a window that
 * takes real input. Addresses go in through xdotool or straight into the model, and results are
 * read from both the model and the widgets, which covers the path from entry to model to chip and
 * back. Keys, clicks and sizes arrive through the main loop and are waited for, while chips and
 * notes are expected as soon as the model changes. The last two tests cover a plain labelled row's
 * geometry and what assistive technologies are told about a To row.
 */
#include "app/composer/recipient_row.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/recipient_chip.hpp"
#include "app/composer/remove_button.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

// The bounds come back in `target`'s coordinates. GTK can only compute them when the two widgets
// share an ancestor; otherwise the expectation fails and the caller gets whatever the rectangle
// was left with.
graphene_rect_t recipientBoundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds{};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    return bounds;
}

// Keeps the order and the spelling of the addresses, so comparing the result also checks the
// position of a recipient and the case it was stored in.
std::vector<std::string> addressesOf(const std::vector<Participant>& participants) {
    std::vector<std::string> addresses;
    for (const auto& participant : participants) addresses.push_back(participant.email);
    return addresses;
}

// A To and a Cc row of an open new mail in a 360-wide window that takes real keys and clicks.
class RecipientRowTest : public testing::Test {
protected:
    // The draft gets its Cc before the session opens and the rows are built after that, so they
    // start on a filled model. It ends with the keyboard in the To entry, which the tests rely on
    // when they type without clicking first.
    void SetUp() override {
        ComposeDraft draft = composerDraft("d1");
        draft.cc = cc;
        composer.openSession(std::move(draft));
        to = std::make_unique<RecipientRow>(composer.model, ComposerField::to, focus);
        ccRow = std::make_unique<RecipientRow>(composer.model, ComposerField::cc, focus);
        column.append(*to);
        column.append(*ccRow);
        // Keeps the column at its natural height instead of stretching it over the window's 400,
        // so the rows are as high as their content asks.
        column.set_valign(Gtk::Align::START);
        window.set_decorated(false);
        window.set_default_size(360, 400);
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, *to));
        // Naming the field is what moves the keyboard into the row. The wait after it matters
        // because keys sent by xdotool go to whatever holds the focus at that moment.
        focus.set(ComposerField::to);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return hasKeyboard(*to); }));
    }
    // The rows are owned by the fixture, so they are taken out of the column before they are
    // destroyed. The composer's remaining work runs last, when neither row is there to react to
    // it.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        column.remove(*ccRow);
        column.remove(*to);
        to.reset();
        ccRow.reset();
        composer.main.runUntilNoWork();
    }

    // An entry hands its focus to the text widget inside it, so the entry itself is asked whether
    // the focus is within it, not whether it is focused.
    static bool hasKeyboard(RecipientRow& row) {
        return (row.entry().get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) == Gtk::StateFlags::FOCUS_WITHIN;
    }
    std::vector<std::string> addresses(ComposerField field) const { return addressesOf(composer.model->recipients(field)); }
    // Waits until the field holds exactly these addresses and the main loop has drawn them.
    bool holds(ComposerField field, const std::vector<std::string>& expected) {
        // Lists are compared whole, so a different order, a duplicate or another case of a letter
        // does not count as held.
        return iterateMainLoopUntil([&] { return addresses(field) == expected; });
    }
    // Meant for To and Cc: a field that is not To is written to Cc. The edit replaces the whole
    // list and goes through the model, as an edit from elsewhere in the composer would.
    void setRecipients(ComposerField field, std::vector<Participant> participants) {
        composer.model->editDraft([&](ComposeDraft& draft) { (field == ComposerField::to ? draft.to : draft.cc) = participants; });
    }

    // Empty unless a derived fixture fills it in its constructor, which runs before SetUp() puts
    // it into the draft.
    std::vector<Participant> cc;
    // Declared ahead of the window, the column and the rows, because members are built in this
    // order and destroyed in reverse.
    GtkStarted started;
    ComposerFixture composer;
    // The rows keep a reference to this value, so it has to be declared before them and outlive
    // them.
    Observable<std::optional<ComposerField>> focus;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    std::unique_ptr<RecipientRow> to;
    std::unique_ptr<RecipientRow> ccRow;
};

class RecipientRowWithCcTest : public RecipientRowTest {
protected:
    // Has to happen in the constructor: a SetUp() that assigned it after the base's would come too
    // late for the draft.
    RecipientRowWithCcTest() { cc = {{.name = "Ann", .email = "Ann@X.de"}}; }
};

}  // namespace

TEST_F(RecipientRowTest, ACommaTypedMakesTheChipAtOnceAndEmptiesTheEntry) {
    EXPECT_EQ(std::string(to->entry().get_placeholder_text()), "Name or address");
    ASSERT_TRUE(xdotool("type --delay 20 ann@x.de"));
    // Waiting for the full address in the model makes the next check meaningful: the text has
    // arrived and still has made no chip.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return composer.model->input(ComposerField::to) == "ann@x.de"; }));
    EXPECT_TRUE(to->chips().empty());
    ASSERT_TRUE(xdotool("type ,"));
    ASSERT_TRUE(holds(ComposerField::to, {"ann@x.de"}));
    EXPECT_EQ(std::string(to->entry().get_text()), "");
    ASSERT_EQ(to->chips().size(), 1u);
    EXPECT_EQ(std::string(to->chips()[0]->text().get_text()), "ann@x.de");
    EXPECT_EQ(std::string(to->entry().get_placeholder_text()), "") << "a field with a chip has no prompt";
    EXPECT_TRUE(hasKeyboard(*to));
    // The entry never left the field, so the card's focus value still names it.
    EXPECT_EQ(focus.get(), ComposerField::to);
    // The entry is a child of the same flow as the chips and must stay the last one, directly
    // after the newest chip.
    EXPECT_EQ(to->entry().get_prev_sibling(), static_cast<Gtk::Widget*>(to->chips()[0].get()));
    // Typing goes on after the chip.
    ASSERT_TRUE(xdotool("type --delay 20 bo"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return std::string(to->entry().get_text()) == "bo"; }));
    // The entry and the model must agree again after the model emptied the entry; a stale value
    // here would mean that edits stopped being sent on.
    EXPECT_EQ(composer.model->input(ComposerField::to), "bo");
}

// A paste reaches the model as one edit with a comma in the middle. The part before the comma
// becomes a chip, the rest has no comma after it and stays as input until Return commits it.
TEST_F(RecipientRowTest, APastedPairChipsTheFirstAndReturnTheSecond) {
    to->entry().get_clipboard()->set_text("ann@x.de, bo@y.de");
    ASSERT_TRUE(xdotool("key ctrl+v"));
    ASSERT_TRUE(holds(ComposerField::to, {"ann@x.de"}));
    EXPECT_EQ(std::string(to->entry().get_text()), "bo@y.de") << "without the space after the comma";
    EXPECT_EQ(composer.model->input(ComposerField::to), "bo@y.de");
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(holds(ComposerField::to, {"ann@x.de", "bo@y.de"}));
    EXPECT_EQ(std::string(to->entry().get_text()), "");
    EXPECT_EQ(to->chips().size(), 2u);
    EXPECT_TRUE(hasKeyboard(*to)) << "Return with text commits it and stays";
}

TEST_F(RecipientRowWithCcTest, AnAddressAlreadyInCcInOtherCaseIsTakenFromTheEntryWithoutAChip) {
    ASSERT_TRUE(xdotool("type --delay 20 ann@x.DE,"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return composer.model->input(ComposerField::to).empty() &&
                                                  std::string(to->entry().get_text()).empty(); }));
    ASSERT_TRUE(xdotool("type --delay 20 ANN@x.de"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return composer.model->input(ComposerField::to) == "ANN@x.de"; }));
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return std::string(to->entry().get_text()).empty(); }));
    EXPECT_TRUE(addresses(ComposerField::to).empty());
    EXPECT_TRUE(to->chips().empty());
    // Cc keeps its own spelling: the duplicate neither replaces the stored address nor adds a
    // second one.
    EXPECT_EQ(addresses(ComposerField::cc), (std::vector<std::string>{"Ann@X.de"}));
    EXPECT_EQ(ccRow->chips().size(), 1u);
}

TEST_F(RecipientRowTest, ANamelessRecipientShowsItsAddressAndRemovingTheSecondOfThreeRemovesIt) {
    setRecipients(ComposerField::to, {{.name = "Ann", .email = "ann@x.de"},
                                      {.name = "", .email = "bo@y.de"},
                                      {.name = "Cy", .email = "cy@z.de"}});
    setRecipients(ComposerField::cc, {{.name = "", .email = "dee@w.de"}});
    // No main loop turn lies between the edit and this check, so the row must rebuild its chips
    // within the model's change.
    ASSERT_EQ(to->chips().size(), 3u);
    // This reference is used again after a chip of Cc has been removed, so it also relies on To
    // keeping its chip objects while its own recipients are unchanged.
    RecipientChip& nameless = *to->chips()[1];
    EXPECT_EQ(std::string(nameless.text().get_text()), "bo@y.de");
    EXPECT_EQ(std::string(nameless.get_tooltip_text()), "bo@y.de");
    EXPECT_EQ(std::string(to->chips()[0]->get_tooltip_text()), "Ann <ann@x.de>");
    EXPECT_EQ(std::string(to->chips()[0]->text().get_text()), "Ann");

    // A note under another row stays when a chip of this one goes.
    composer.model->fieldNote.set(ComposerFieldNote{ComposerField::to, "Add someone to send to."});
    EXPECT_TRUE(to->note().get_visible());
    EXPECT_FALSE(ccRow->note().get_visible());
    EXPECT_EQ(std::string(to->note().get_text()), "Add someone to send to.");
    ASSERT_NE(ccRow->chips()[0]->removeButton(), nullptr);
    // A chip has no size until it has been laid out, and a click aimed at its centre needs one.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return ccRow->chips()[0]->removeButton()->get_width() > 0; }));
    ASSERT_TRUE(clickCentre(ccRow->chips()[0]->removeButton()->button()));

    ASSERT_TRUE(holds(ComposerField::cc, {}));
    // The note belongs to To, so an edit of Cc must leave it both in the model and on screen.
    EXPECT_TRUE(to->note().get_visible());
    EXPECT_TRUE(composer.model->fieldNote.get().has_value());

    ASSERT_NE(nameless.removeButton(), nullptr);
    // This removes the chip whose button is handling the click. `nameless` must not be used after
    // it; the checks below read the chips from the row again.
    ASSERT_TRUE(clickCentre(nameless.removeButton()->button()));
    ASSERT_TRUE(holds(ComposerField::to, {"ann@x.de", "cy@z.de"}));
    // Editing the field that the note is about clears it, unlike the edit of Cc above.
    EXPECT_FALSE(composer.model->fieldNote.get().has_value());
    EXPECT_FALSE(to->note().get_visible());
    ASSERT_EQ(to->chips().size(), 2u);
    EXPECT_EQ(to->chips()[1]->recipient().email, "cy@z.de");
}

// Goes through three sizes: one line, a few lines under the cap, and enough lines to reach the cap
// and scroll. Each height is polled, because it changes only when the window is laid out again.
TEST_F(RecipientRowTest, TheChipAreaGrowsToEightyEightPointsThenScrolls) {
    composer.model->editDraft([](ComposeDraft& draft) { draft.to = {{.name = "Ann", .email = "ann@x.de"}}; });
    ASSERT_TRUE(iterateMainLoopUntil([&] { return to->chipArea().get_height() > 0 && to->chips().size() == 1; }));
    const auto grownTo = [&](auto reached) { return iterateMainLoopUntil([&] { return reached(to->chipArea().get_height()); }); };
    ASSERT_TRUE(grownTo([](int height) { return height < 40; })) << to->chipArea().get_height();
    // Measured instead of assumed, since the height of a line can depend on the font.
    const int oneLine = to->chipArea().get_height();
    // Wide chips, one a line, and the entry on a third.
    std::vector<Participant> many;
    // With 52 for the label and 8 of spacing, a 360-wide window leaves at most 300 for a line.
    // Next to a chip at its 220 cap that is 80, less than the entry's minimum of 88, so the entry
    // wraps as well.
    for (int index = 0; index < 2; ++index) {
        many.push_back({.name = "Someone with a long name number " + std::to_string(index),
                        .email = "someone" + std::to_string(index) + "@example.com"});
    }
    setRecipients(ComposerField::to, many);
    // Three lines of 24 make 72 before any gaps, which is well above one line and still below the
    // cap of 88.
    ASSERT_TRUE(grownTo([&](int height) { return height > oneLine + 40 && height < RecipientRow::chipAreaMaxHeight; }))
        << to->chipArea().get_height();
    const int fewer = to->chipArea().get_height();
    EXPECT_GE(to->row().get_height(), fewer) << "the row grows with its chips";

    // Starts at 2 to keep the first two recipients and bring the list to twelve.
    for (int index = 2; index < 12; ++index) {
        many.push_back({.name = "Someone with a long name number " + std::to_string(index),
                        .email = "someone" + std::to_string(index) + "@example.com"});
    }
    setRecipients(ComposerField::to, many);
    ASSERT_TRUE(grownTo([](int height) { return height == RecipientRow::chipAreaMaxHeight; }))
        << to->chipArea().get_height();
    const auto adjustment = to->chipArea().scroller().get_vadjustment();
    // More than one full area must lie out of sight: with 88 visible the content has to exceed
    // 176. Twelve lines of 24 would already make 288.
    EXPECT_GT(adjustment->get_upper(), adjustment->get_page_size() + 88);
    ASSERT_TRUE(pointAtCentre(to->chipArea()));
    // Button 5 is the wheel turned down in X. The pointer has to be over the chips first, since
    // the wheel acts on what is under it.
    ASSERT_TRUE(xdotool("click 5 click 5 click 5"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_value() > 0; })) << "the wheel scrolls the chips";
    // Scrolling moves the content only; the area keeps its capped height.
    EXPECT_EQ(to->chipArea().get_height(), RecipientRow::chipAreaMaxHeight);
}

// The send state alone switches editing off and on. The recipients stay the same throughout, so
// the row has to rebuild its chips for the changed state even though the list has not changed.
TEST_F(RecipientRowTest, WhileTheDraftIsSentNoChipHasARemoveButtonAndNoEntryShows) {
    setRecipients(ComposerField::to, {{.name = "Ann", .email = "ann@x.de"}, {.name = "", .email = "bo@y.de"}});
    for (const auto& chip : to->chips()) EXPECT_NE(chip->removeButton(), nullptr);
    EXPECT_TRUE(to->entry().get_visible());
    composer.model->sendState.set(ComposerSendState::sending());
    ASSERT_EQ(to->chips().size(), 2u);
    for (const auto& chip : to->chips()) EXPECT_EQ(chip->removeButton(), nullptr);
    EXPECT_FALSE(to->entry().get_visible());
    // Both rows follow the same model, so the Cc entry goes too although Cc has no recipients.
    EXPECT_FALSE(ccRow->entry().get_visible());
    composer.model->sendState.set(ComposerSendState::idle());
    for (const auto& chip : to->chips()) EXPECT_NE(chip->removeButton(), nullptr);
    EXPECT_TRUE(to->entry().get_visible());
}

// The short chip shows the paddings, the long one the width limit.
TEST_F(RecipientRowTest, ChipsArePaddedToTheirGlyphAndCappedAtTwoHundredTwentyAndTheAreaIsTheFieldsAnchor) {
    setRecipients(ComposerField::to, {{.name = "", .email = "a@b.de"},
                                      {.name = "A name far too long to be shown whole on a chip of the row",
                                       .email = "long@example.com"}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return to->chips()[1]->get_width() > 0; }));
    RecipientChip& shortChip = *to->chips()[0];
    const graphene_rect_t text = recipientBoundsIn(shortChip.text(), shortChip);
    const graphene_rect_t glyph = recipientBoundsIn(shortChip.removeButton()->glyph(), shortChip);
    EXPECT_FLOAT_EQ(text.origin.x, 8);
    EXPECT_FLOAT_EQ(glyph.size.width, 16);
    // The button is 24 wide with its 16-wide glyph inset by 4, so 4 from the glyph to the chip's
    // edge means that the button ends exactly at that edge.
    EXPECT_FLOAT_EQ(shortChip.get_width() - (glyph.origin.x + glyph.size.width), 4);
    // This gap is the button's inset on the other side: the text ends where the button begins, and
    // the clickable area fills the space between text and glyph.
    EXPECT_FLOAT_EQ(glyph.origin.x - (text.origin.x + text.size.width), 4);
    EXPECT_EQ(shortChip.get_height(), 24);
    EXPECT_EQ(shortChip.removeButton()->get_width(), 24);
    EXPECT_EQ(shortChip.removeButton()->get_height(), 24);
    EXPECT_EQ(to->chips()[1]->get_width(), 220);
    EXPECT_TRUE(to->chips()[1]->removeButton()->get_mapped()) << "the text gives way, not the button";

    // Anchors are collected from the whole window, which holds a Cc row too, so the lookup also
    // shows that the mark carries the right field.
    const auto anchors = collectComposerAnchors(window);
    const auto found = anchors.marks.find(ComposerAnchor::recipients(ComposerField::to));
    ASSERT_NE(found, anchors.marks.end());
    EXPECT_EQ(found->second, static_cast<Gtk::Widget*>(&to->chipArea()));
}

// Checks the column arithmetic that the address rows build on: the content starts at 52 + 8 = 60,
// whatever the label says.
TEST(ComposerRow, TheLabelTakesAColumnFiftyTwoWideAndTheRowIsAGroupNamedByIt) {
    GtkStarted started;
    Gtk::Label content("content");
    ComposerRow row("Subject", content);
    Gtk::Window window;
    window.set_child(row);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return content.get_width() > 0; }));
    EXPECT_EQ(row.label().get_width(), 52);
    EXPECT_EQ(row.label().get_height(), 28);
    EXPECT_EQ(recipientBoundsIn(content, row).origin.x, 60);
    EXPECT_GE(content.get_height(), 28);
    window.unset_child();
    window.destroy();
}

TEST(RecipientRowAccessibility, RowsAreGroupsAndAChipIsHeardAsOneElementWithItsRemoveButton) {
    expectInAccessibleProcess(
        [] {
            // Declared outside the inner block so that the row, the window and the composer are
            // gone before the result is returned.
            bool held = false;
            {
                ComposerFixture composer;
                ComposeDraft draft = composerDraft("d1");
                draft.to = {{.name = "Ann", .email = "ann@x.de"}, {.name = "", .email = "bo@y.de"}};
                composer.openSession(draft);
                Observable<std::optional<ComposerField>> focus;
                RecipientRow row(composer.model, ComposerField::to, focus);
                Gtk::Window window;
                window.set_title("Velmo");
                window.set_child(row);
                window.present();
                if (!iterateMainLoopUntil([&] { return row.get_width() > 0; })) return false;
                const std::string tree = readOwnAccessibility("tree");
                // Printed on every run, so a failed search below can be compared with the tree it
                // searched.
                std::cerr << tree;
                held = tree.find("\tpanel\tTo\t") != std::string::npos &&
                       tree.find("\tpanel\tAnn, ann@x.de\t") != std::string::npos &&
                       tree.find("\tpanel\tbo@y.de\t") != std::string::npos &&
                       tree.find("\tpush button\tRemove Ann\t") != std::string::npos &&
                       tree.find("\tpush button\tRemove bo@y.de\t") != std::string::npos &&
                       tree.find("\tlabel\tTo\t") == std::string::npos && tree.find("\tlabel\tAnn\t") == std::string::npos;
                window.unset_child();
                window.destroy();
            }
            return held;
        },
        "atspi");
}

}  // namespace velmo
