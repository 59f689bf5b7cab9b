/*
 * Lays out small widget trees in a real window and checks what `walkLayout` reports of them. Each
 * test adds its widgets to the fixture's box and calls `walked()`, which shows the window, waits
 * for its first layout and walks it. A faulty widget stands beside sound or intended ones, so
 * expecting exactly one finding also proves that the others raise none. The widgets live on the
 * test's stack and are only borrowed by their containers.
 */
#include "app/debug/layout_walk.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>

#include "app/gtk/layout_intent.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/single_child_widget.hpp"

namespace velmo {
namespace {

// Gives its child 10 points more than itself on each side, as a hit area that reaches out would.
class ReachingOut : public SingleChildWidget {
protected:
    void size_allocate_vfunc(int width, int height, int baseline) override {
        // For a parent 200 wide the child runs from -10 to 210. The null check covers a parent
        // whose child a test has already taken out.
        if (child() != nullptr) child()->size_allocate(Gtk::Allocation(-10, 0, width + 20, height), baseline);
    }
};

// A window 200 points wide whose content is a vertical box of the test's widgets.
struct LayoutWalkTest : ::testing::Test {
    // Declared first, so that GTK is started before the window and the box are constructed.
    GtkStarted gtk;
    std::unique_ptr<Gtk::Window> window = std::make_unique<Gtk::Window>();
    Gtk::Box content{Gtk::Orientation::VERTICAL};

    void SetUp() override {
        window->set_default_size(200, -1);
        window->set_child(content);
    }

    void TearDown() override {
        // The box belongs to the fixture, so it leaves the window before the window is destroyed.
        window->unset_child();
        window->destroy();
    }

    std::vector<LayoutFinding> walked() {
        window->present();
        // Widths are 0 until the first allocation, so a walk before it would measure nothing. A
        // function that returns a value can't use ASSERT, hence EXPECT.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return window->get_mapped() && content.get_width() > 0; }));
        return walkLayout(*window);
    }
};

const char* kLong = "A sentence far longer than the two hundred points of its window";

TEST_F(LayoutWalkTest, FindsAnEllipsisNoOneAskedForAndLeavesTheDesignsOwn) {
    Gtk::Label unasked(kLong);
    unasked.set_ellipsize(Pango::EllipsizeMode::END);
    Gtk::Label asked(kLong);
    ellipsizeByDesign(asked);
    Gtk::Label fits("Short");
    content.append(unasked);
    content.append(asked);
    content.append(fits);
    const auto findings = walked();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].fault, LayoutFault::ellipsized);
    EXPECT_EQ(findings[0].text, kLong);
    EXPECT_LT(findings[0].drawn, findings[0].needed);
    EXPECT_NE(findings[0].path.find("GtkLabel"), std::string::npos) << findings[0].path;
}

TEST_F(LayoutWalkTest, FindsADesignsEllipsisDrawnWhileAWideSpacerStandsBesideIt) {
    // Held to two characters' width, the name is cut while the spacer beside it takes the row.
    Gtk::Label cut("Projects");
    ellipsizeByDesign(cut, Pango::EllipsizeMode::MIDDLE);
    cut.set_max_width_chars(2);
    Gtk::Box spacer;
    spacer.set_hexpand(true);
    Gtk::Box row(Gtk::Orientation::HORIZONTAL);
    row.append(cut);
    row.append(spacer);
    // Without room beside it the design's cut is no fault.
    Gtk::Label lacking(kLong);
    ellipsizeByDesign(lacking, Pango::EllipsizeMode::MIDDLE);
    Gtk::Box narrowSpacer;
    // Of a 200-point row these 8 points are all the label could gain, far too few for its
    // sentence.
    narrowSpacer.set_size_request(8, -1);
    Gtk::Box full(Gtk::Orientation::HORIZONTAL);
    full.append(lacking);
    full.append(narrowSpacer);
    content.append(row);
    content.append(full);
    const auto findings = walked();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].fault, LayoutFault::ellipsizedWithRoom);
    EXPECT_EQ(findings[0].text, "Projects");
    // The rows are declared after their children and so are destroyed first; emptied here, they
    // hold none by then.
    row.remove(cut);
    row.remove(spacer);
    full.remove(lacking);
    full.remove(narrowSpacer);
}

TEST_F(LayoutWalkTest, FindsAWordBrokenOverTwoLines) {
    Gtk::Label wrapped("Supercalifragilisticexpialidocious-and-more-letters-still");
    wrapped.set_wrap(true);
    // This mode may break inside a word when the word alone is wider than the line, as the 34
    // letters before the first hyphen are meant to be.
    wrapped.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    Gtk::Label words("Words that wrap where a line may break, and nowhere else in them");
    // The default wrap mode breaks only between words, so several lines alone are no finding.
    words.set_wrap(true);
    content.append(wrapped);
    content.append(words);
    const auto findings = walked();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].fault, LayoutFault::wordSplit);
    EXPECT_EQ(findings[0].text, std::string(wrapped.get_text()));
}

TEST_F(LayoutWalkTest, FindsAChildOutsideItsParentUnlessTheParentMeansIt) {
    Gtk::Label first("Out");
    Gtk::Label second("Out too");
    ReachingOut faulty;
    faulty.setChild(&first);
    ReachingOut meant;
    overhangByDesign(GTK_WIDGET(meant.gobj()));
    meant.setChild(&second);
    content.append(faulty);
    content.append(meant);
    const auto findings = walked();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].fault, LayoutFault::outsideParent);
    // The 20 are the 10 points on each side.
    EXPECT_EQ(findings[0].bounds.size.width, findings[0].parent.size.width + 20);
    // Both labels outlive their parents, which are declared later, so the parents let go of them
    // first.
    faulty.setChild(nullptr);
    meant.setChild(nullptr);
}

}  // namespace
}  // namespace velmo
