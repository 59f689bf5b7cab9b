/*
 * Checks the attachment chip's layout, wording and accessibility on real widgets. Each test fills
 * an AttachmentChipWindow, which owns the chips and stacks them in a column; the tests that
 * measure call show() first, since bounds and widths exist only after an allocation. The texts are
 * set when a chip is built, so the wording test needs no visible window.
 */
#include "app/composer/attachment_chip.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/composer/remove_button.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/symbol_view.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

// Gives the bounds of `widget` in the coordinates of `target`, so origin.x is the distance from
// the chip's left edge. If GTK can't compute them, the test is marked as failed and goes on.
graphene_rect_t attachmentBoundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds{};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    return bounds;
}

// The -1 asks for the width with no given height. Both baselines go into one variable, as neither
// is used.
int attachmentNaturalWidth(Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural;
}

// Chips shown side by side, in a window wide enough for each at its own width.
struct AttachmentChipWindow {
    // Declared first, so it is constructed before the window and the box and destroyed after them.
    GtkStarted started;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL, 4};
    std::vector<std::unique_ptr<composer::AttachmentChip>> chips;
    int removed = 0;

    composer::AttachmentChip& add(std::string name, std::int64_t size, bool canRemove, const char* locale = "en_US") {
        // The id comes from the count before the chip is added: the first is "f0", the second
        // "f1".
        chips.push_back(std::make_unique<composer::AttachmentChip>(
            ComposeAttachment{.id = "f" + std::to_string(chips.size()), .filename = std::move(name), .size = size},
            canRemove, [this] { ++removed; }, *Locale::named(locale)));
        column.append(*chips.back());
        return *chips.back();
    }
    bool show() {
        window.set_default_size(600, 300);
        window.set_child(column);
        window.present();
        // The chip added last stands for all of them, as the column is allocated as a whole.
        return iterateMainLoopUntil([&] { return !chips.empty() && chips.back()->get_width() > 0; });
    }
    // The column leaves the window first, then each chip leaves the column, because the chips are
    // destroyed before the column, in reverse order of declaration.
    ~AttachmentChipWindow() {
        window.unset_child();
        window.destroy();
        for (const auto& chip : chips) column.remove(*chip);
    }
};

}  // namespace

TEST(ComposerAttachmentChip, ALongNameGivesWayInTheMiddleAndTheChipStaysWithinTwoHundredEighty) {
    AttachmentChipWindow shown;
    composer::AttachmentChip& chip =
        shown.add("a quarterly report with a name much longer than any chip could show whole.pdf", 1234567, true);
    ASSERT_TRUE(shown.show());
    EXPECT_EQ(chip.get_width(), 280);
    EXPECT_EQ(chip.get_height(), 28);
    EXPECT_TRUE(chip.name().get_layout()->is_ellipsized());
    // measure() counts the margins and get_width() does not, so the start margin is taken off
    // before the two are compared.
    EXPECT_EQ(chip.size().get_width(), attachmentNaturalWidth(chip.size()) - chip.size().get_margin_start()) << "the size is never cut";
    EXPECT_EQ(chip.icon().get_width(), 16);
    ASSERT_NE(chip.removeButton(), nullptr);
    EXPECT_EQ(chip.removeButton()->get_width(), 24);
    const graphene_rect_t glyph = attachmentBoundsIn(chip.removeButton()->glyph(), chip);
    EXPECT_LE(glyph.origin.x + glyph.size.width, 280);
    EXPECT_EQ(std::string(chip.get_tooltip_text()),
              "a quarterly report with a name much longer than any chip could show whole.pdf");
}

TEST(ComposerAttachmentChip, PaddingIsEightAndFourWithTheButtonAndEightBothSidesWithout) {
    AttachmentChipWindow shown;
    composer::AttachmentChip& removable = shown.add("notes.txt", 2048, true);
    composer::AttachmentChip& fixed = shown.add("notes.txt", 2048, false);
    ASSERT_TRUE(shown.show());
    EXPECT_FLOAT_EQ(attachmentBoundsIn(removable.icon(), removable).origin.x, 8);
    const graphene_rect_t glyph = attachmentBoundsIn(removable.removeButton()->glyph(), removable);
    // The right padding is what is left between the glyph's right edge and the chip's: in a chip
    // 120 wide, a glyph ending at 116 gives 4. The glyph is measured rather than the button, whose
    // area may reach beyond it.
    EXPECT_FLOAT_EQ(removable.get_width() - (glyph.origin.x + glyph.size.width), 4);
    const graphene_rect_t size = attachmentBoundsIn(removable.size(), removable);
    EXPECT_FLOAT_EQ(glyph.origin.x - (size.origin.x + size.size.width), 4);

    EXPECT_EQ(fixed.removeButton(), nullptr);
    EXPECT_FLOAT_EQ(attachmentBoundsIn(fixed.icon(), fixed).origin.x, 8);
    const graphene_rect_t fixedSize = attachmentBoundsIn(fixed.size(), fixed);
    EXPECT_FLOAT_EQ(fixed.get_width() - (fixedSize.origin.x + fixedSize.size.width), 8);
}

TEST(ComposerAttachmentChip, TheSizeFollowsTheLocaleAndNoneIsSpelledOut) {
    AttachmentChipWindow shown;
    EXPECT_EQ(std::string(shown.add("empty.txt", 0, true).size().get_text()), "zero bytes");
    // 1234567 bytes are 1.234567 million, so one decimal gives 1.2 MB, written with a comma in
    // German.
    EXPECT_EQ(std::string(shown.add("bericht.pdf", 1234567, true, "de_DE").size().get_text()), "1,2 MB");
    EXPECT_EQ(std::string(shown.add("report.pdf", 1234567, true).size().get_text()), "1.2 MB");
}

TEST(ComposerAttachmentChipAccessibility, TheChipIsHeardAsItsNameAndSizeAndItsButtonByTheName) {
    expectInAccessibleProcess(
        [] {
            bool held = false;
            {
                // The inner scope takes the window down before the result is returned.
                AttachmentChipWindow shown;
                shown.add("report.pdf", 1234567, true);
                shown.window.set_title("Velmo");
                if (!shown.show()) return false;
                const std::string tree = readOwnAccessibility("tree");
                // Printed so that a failed run shows the tree that was searched.
                std::cerr << tree;
                // The tabs delimit whole fields, so the panel's "report.pdf, 1.2 MB" can't pass
                // for a label of its own. The chip must appear as one panel and one push button,
                // with neither the name nor the size heard a second time.
                held = tree.find("\tpanel\treport.pdf, 1.2 MB\t") != std::string::npos &&
                       tree.find("\tpush button\tRemove report.pdf\t") != std::string::npos &&
                       tree.find("\tlabel\treport.pdf\t") == std::string::npos &&
                       tree.find("\tlabel\t1.2 MB\t") == std::string::npos;
            }
            return held;
        },
        "atspi");
}

}  // namespace velmo
