#include "app/trays/tray_option_row.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/gtk/widget_type_fixture.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

// Rows stacked in a window of a given width, under a text field that holds the keyboard.
class TrayOptionRowTest : public testing::Test {
protected:
    void TearDown() override {
        window.unset_child();
        window.destroy();
    }
    TrayOptionRow& add(InboxTrayOption option, bool highlighted) {
        rows.push_back(std::make_unique<TrayOptionRow>(
            std::move(option), highlighted, 18, true, [this] { chosen.push_back(isAnimationDisabled()); },
            [this] { ++hovers; }, numbers));
        column.append(*rows.back());
        return *rows.back();
    }
    void present(int width) {
        column.prepend(field);
        window.set_decorated(false);
        window.set_default_size(width, 300);
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, column));
        ASSERT_TRUE(field.grab_focus());
        ASSERT_TRUE(iterateMainLoopUntil([&] { return rows.back()->get_width() == width; }));
    }

    GtkStarted started;
    NumberFormatter numbers = NumberFormatter::integer(*Locale::named("en_US"));
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL, 4};
    Gtk::Entry field;
    std::vector<std::unique_ptr<TrayOptionRow>> rows;
    std::vector<bool> chosen;  // whether animations were off at each choice
    int hovers = 0;
};

TEST_F(TrayOptionRowTest, TheDetailStandsBesideTheTitleOnlyWhereBothFit) {
    TrayOptionRow& fits = add({"a", "Ann", "ann@example.com", 0, false}, false);
    TrayOptionRow& tooLong = add({"b", "Benedikt Alexander Oppenheimer-Villanueva", "ben@example.com", 3, true}, false);
    TrayOptionRow& bare = add({"accounts.add", "Add account…", std::nullopt, 0, false}, false);
    ASSERT_NO_FATAL_FAILURE(present(320));
    EXPECT_TRUE(fits.showsDetail());
    EXPECT_FALSE(tooLong.showsDetail());
    EXPECT_FALSE(bare.showsDetail());
    // Every row is at least 36 high and as wide as offered.
    EXPECT_EQ(placedIn(fits, column).get_height(), 36);
    EXPECT_EQ(placedIn(bare, column).get_width(), 320);
    // The trailing parts still stand inside the row.
    const Gdk::Rectangle cap = placedIn(*tooLong.returnHint(), tooLong);
    EXPECT_EQ(cap.get_x() + cap.get_width(), 320 - 12);
}

TEST_F(TrayOptionRowTest, CountAndCurrentShowAndAreSpokenOnlyWhenThere) {
    TrayOptionRow& none = add({"b", "Ben", "ben@example.com", 0, false}, false);
    TrayOptionRow& three = add({"a", "Ann", "ann@example.com", 3, true}, true);
    ASSERT_NO_FATAL_FAILURE(present(392));
    EXPECT_EQ(none.countText(), "");
    EXPECT_FALSE(none.showsCurrent());
    EXPECT_EQ(none.spokenLabel(), "Ben, ben@example.com");
    EXPECT_EQ(three.countText(), "3");
    EXPECT_TRUE(three.showsCurrent());
    EXPECT_EQ(three.spokenLabel(), "Ann, ann@example.com, 3 unread, current");
}

TEST_F(TrayOptionRowTest, TheHiddenEnterCapKeepsItsRoomSoTheCountsStayPut) {
    TrayOptionRow& lit = add({"a", "Ann", std::nullopt, 12, false}, true);
    TrayOptionRow& dim = add({"b", "Ben", std::nullopt, 12, false}, false);
    ASSERT_NO_FATAL_FAILURE(present(392));
    EXPECT_EQ(lit.returnHint()->get_opacity(), 1);
    EXPECT_EQ(dim.returnHint()->get_opacity(), 0);
    EXPECT_EQ(lit.returnHint()->key(), "Enter");
    const Gdk::Rectangle litCap = placedIn(*lit.returnHint(), lit);
    const Gdk::Rectangle dimCap = placedIn(*dim.returnHint(), dim);
    EXPECT_EQ(litCap.get_x(), dimCap.get_x());
    EXPECT_GT(dimCap.get_width(), 0);

    // Moving the highlight only swaps which cap is seen.
    lit.setHighlighted(false);
    dim.setHighlighted(true);
    EXPECT_EQ(lit.returnHint()->get_opacity(), 0);
    EXPECT_EQ(dim.returnHint()->get_opacity(), 1);
}

TEST_F(TrayOptionRowTest, AClickChoosesWithoutAnimationAndTheKeyboardStaysInTheField) {
    TrayOptionRow& row = add({"a", "Ann", "ann@example.com", 0, false}, false);
    ASSERT_NO_FATAL_FAILURE(present(392));
    EXPECT_FALSE(row.button().button().get_focusable());

    ASSERT_TRUE(pointAtCentre(row));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return hovers == 1; }));
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chosen.size() == 1; }));
    EXPECT_TRUE(chosen[0]);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
    EXPECT_TRUE(focus != nullptr && gtk_widget_is_ancestor(focus, GTK_WIDGET(field.gobj())));
    EXPECT_FALSE(isAnimationDisabled());
    xdotool("mousemove 0 0");
}

TEST_F(TrayOptionRowTest, OnlyTheRoundedRowTakesThePointer) {
    TrayOptionRow& row = add({"a", "Ann", std::nullopt, 0, false}, false);
    ASSERT_NO_FATAL_FAILURE(present(392));
    // The corner of the row's square lies outside its rounded ground.
    EXPECT_EQ(row.pick(1, 1, Gtk::PickFlags::DEFAULT), nullptr);
    EXPECT_NE(row.pick(196, 18, Gtk::PickFlags::DEFAULT), nullptr);
}


// The button says every part (title, detail, count, "current"); a screen reader entering it met
// the parts' face next, under its class name.
TEST(TrayOptionRowParts, AreHiddenAndTheButtonKeepsItsName) {
    expectInAccessibleProcess([] {
        const NumberFormatter numbers = NumberFormatter::integer(*Locale::named("en_US"));
        TrayOptionRow row({"a", "Ann", "ann@example.com", 3, true}, true, 18, true, {}, {}, numbers);
        return isUnheard(firstOfType(row, "gtkmm__CustomObject_VelmoTrayOptionParts")) &&
               isNamed(GTK_WIDGET(row.button().button().gobj()), "Ann, ann@example.com, 3 unread, current");
    });
}
}  // namespace
}  // namespace velmo
