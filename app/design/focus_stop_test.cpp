#include "app/design/focus_stop.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

class FocusStopTest : public testing::Test {
protected:
    void SetUp() override {
        stop.setChild(&inner);
        column.append(before);
        column.append(holder);
        holder.append(stop);
        column.append(after);
        window.set_child(column);
        auto keys = Gtk::EventControllerKey::create();
        keys->signal_key_pressed().connect(
            [this](guint keyval, guint, Gdk::ModifierType) {
                parentKeys.push_back(keyval);
                return false;
            },
            false);
        holder.add_controller(keys);
        ASSERT_TRUE(presentForInput(window, stop));
    }

    void TearDown() override {
        holder.remove(stop);
        stop.setChild(nullptr);
        window.unset_child();
        window.destroy();
    }

    GtkStarted started;
    int actions = 0;
    std::vector<guint> parentKeys;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    Gtk::Box holder{Gtk::Orientation::VERTICAL};
    Gtk::Button before{"Before"};
    Gtk::Button after{"After"};
    // A control inside the stop, which must never take focus itself.
    Gtk::Button inner{"Inside"};
    FocusStop stop{8, false, [this] { ++actions; }};
};

TEST_F(FocusStopTest, SpaceAndReturnActOnPressAndEveryRepeatOtherKeysReachTheParent) {
    ASSERT_TRUE(stop.grab_focus());
    ASSERT_TRUE(xdotool("key space Return a"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !parentKeys.empty(); }));
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(parentKeys, std::vector<guint>{GDK_KEY_a});

    // Held past the server's repeat delay: one press, then a press for every repeat.
    ASSERT_TRUE(xdotool("keydown Return sleep 1.2 keyup Return key b"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return parentKeys.size() == 2; }));
    EXPECT_GE(actions, 2 + 3);
    EXPECT_EQ(parentKeys.back(), static_cast<guint>(GDK_KEY_b));
    EXPECT_TRUE(stop.has_focus());
}

TEST_F(FocusStopTest, TabStopsOnceAndSkipsAStopInsideAnInsensitiveParent) {
    ASSERT_TRUE(before.grab_focus());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !before.has_focus(); }));
    EXPECT_TRUE(stop.has_focus());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !stop.has_focus(); }));
    EXPECT_TRUE(after.has_focus()) << "the control inside the stop took focus";

    holder.set_sensitive(false);
    ASSERT_TRUE(before.grab_focus());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !before.has_focus(); }));
    EXPECT_TRUE(after.has_focus());
    EXPECT_FALSE(stop.showsFocusRing());
}

TEST_F(FocusStopTest, AStopFocusedByAClickShowsItsRingOnlyOnceKeyboardFocusIsShown) {
    window.set_focus_visible(false);
    int clicks = 0;
    inner.signal_clicked().connect([&] { ++clicks; });
    ASSERT_TRUE(clickCentre(stop));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return clicks == 1; }));
    EXPECT_TRUE(stop.has_focus());
    EXPECT_EQ(actions, 0);  // the click is the content's
    waitForFrames(stop);  // the click's own events are through
    window.set_focus_visible(false);
    EXPECT_FALSE(stop.showsFocusRing());
    EXPECT_FALSE(drawsFocusRing(stop));

    window.set_focus_visible(true);
    EXPECT_TRUE(stop.showsFocusRing());
    EXPECT_TRUE(drawsFocusRing(stop));
}

// Three choices of one group between two buttons, the middle one chosen; choosing one checks it
// alone, as a model does.
class FocusStopChoicesTest : public testing::Test {
protected:
    void SetUp() override {
        column.append(before);
        for (int at = 0; at < 3; ++at) {
            choices.push_back(std::make_unique<FocusStop>(8, false, [this, at] { choose(at); }));
            choices.back()->setAccessibleRole(GTK_ACCESSIBLE_ROLE_RADIO);
            choices.back()->set_size_request(120, 24);
            column.append(*choices.back());
        }
        column.append(after);
        std::vector<FocusStop*> group;
        for (const auto& choice : choices) group.push_back(choice.get());
        FocusStop::joinChoices(group);
        choose(1);
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, after));
    }

    void TearDown() override {
        window.unset_child();
        window.destroy();
    }

    void choose(int at) {
        chosen = at;
        for (int each = 0; each < 3; ++each) choices[static_cast<std::size_t>(each)]->setChecked(each == at);
    }
    bool keyMovesTo(const std::string& key, Gtk::Widget& holder) {
        return xdotool("key " + key) && iterateMainLoopUntil([&] { return holder.has_focus(); });
    }

    GtkStarted started;
    int chosen = -1;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    Gtk::Button before{"Before"};
    Gtk::Button after{"After"};
    std::vector<std::unique_ptr<FocusStop>> choices;
};

TEST_F(FocusStopChoicesTest, TabMeetsOnlyTheChosenOneAndTheArrowsMoveTheChoice) {
    ASSERT_TRUE(before.grab_focus());
    ASSERT_TRUE(keyMovesTo("Tab", *choices[1]));
    ASSERT_TRUE(keyMovesTo("Down", *choices[2]));
    EXPECT_EQ(chosen, 2);
    ASSERT_TRUE(keyMovesTo("Left", *choices[1]));
    ASSERT_TRUE(keyMovesTo("Up", *choices[0]));
    EXPECT_EQ(chosen, 0);
    // Tab leaves the group from its choice, both ways, and comes back to the choice.
    ASSERT_TRUE(keyMovesTo("Tab", after));
    ASSERT_TRUE(keyMovesTo("shift+Tab", *choices[0]));
    ASSERT_TRUE(keyMovesTo("shift+Tab", before));
    EXPECT_EQ(chosen, 0);
}

}  // namespace
}  // namespace velmo
