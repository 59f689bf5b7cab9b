#include "app/debug/script_input.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/window.h>

#include <cmath>
#include <vector>

#include "app/debug/debug_driver.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// A window whose content records the primary button's presses and releases and the pointer's
// moves, in the content's own coordinates, as GTK's gestures report them.
struct ScriptPointerTest : GtkStarted, ::testing::Test {
    struct Press {
        int count;
        double x;
        double y;
    };
    Gtk::Window window;
    Gtk::Box content;
    std::vector<Press> presses;
    std::vector<Point> releases;
    // The pointer's x in the window's surface at each press and each move, the moves GDK folds
    // into one event within a frame included.
    std::vector<double> surfacePressX;
    std::vector<double> surfaceMovesX;
    int enters = 0;

    void SetUp() override {
        window.set_default_size(300, 200);
        content.set_hexpand(true);
        content.set_vexpand(true);
        window.set_child(content);
        auto clicks = Gtk::GestureClick::create();
        clicks->signal_pressed().connect([this](int count, double x, double y) { presses.push_back({count, x, y}); });
        clicks->signal_released().connect([this](int, double x, double y) { releases.push_back({x, y}); });
        content.add_controller(clicks);
        auto motion = Gtk::EventControllerMotion::create();
        motion->signal_enter().connect([this](double, double) { ++enters; });
        content.add_controller(motion);
        auto raw = Gtk::EventControllerLegacy::create();
        raw->signal_event().connect(
            [this](const Glib::RefPtr<const Gdk::Event>& event) {
                GdkEvent* gdk = const_cast<GdkEvent*>(event->gobj());
                double x = 0;
                double y = 0;
                if (!gdk_event_get_position(gdk, &x, &y)) return false;
                if (gdk_event_get_event_type(gdk) == GDK_BUTTON_PRESS) surfacePressX.push_back(x);
                if (gdk_event_get_event_type(gdk) != GDK_MOTION_NOTIFY) return false;
                guint folded = 0;
                GdkTimeCoord* history = gdk_event_get_history(gdk, &folded);
                for (guint each = 0; each < folded; ++each) surfaceMovesX.push_back(history[each].axes[GDK_AXIS_X]);
                g_free(history);
                surfaceMovesX.push_back(x);
                return false;
            },
            false);
        window.add_controller(raw);
        ASSERT_TRUE(presentForInput(window, content));
        // Away from the content, so the first scripted move enters it.
        ASSERT_TRUE(xdotool("mousemove 1000 700"));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return enters == 0; }));
    }
    void TearDown() override { window.close(); }

    void perform(std::string_view verb, std::string_view argument) { DebugDriver::perform(verb, argument, window); }
};

TEST_F(ScriptPointerTest, ClicksOnlyAtATargetOfTwoNumbers) {
    perform("click", "10,20,30");
    perform("click", "10,a,20");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return releases.size() == 1; }));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].count, 1);
    EXPECT_NEAR(presses[0].x, 10, 1);
    EXPECT_NEAR(presses[0].y, 20, 1);
}

TEST_F(ScriptPointerTest, ADoubleClickCountsItsSecondPress) {
    perform("doubleclick", "100,50");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return releases.size() == 2; }));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].count, 1);
    EXPECT_EQ(presses[1].count, 2);
    EXPECT_NEAR(presses[1].y, 50, 1);
}

TEST_F(ScriptPointerTest, DragsThroughTwelveEvenMovesWithTheButtonHeld) {
    perform("drag", "10,10>130,10");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return releases.size() == 1; }));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0].x, 10, 1);
    EXPECT_NEAR(releases[0].x, 130, 1);
    ASSERT_EQ(surfacePressX.size(), 1u);
    // The moves after the press, counted from the press's place in the surface.
    std::vector<double> expected;
    for (int x = 20; x <= 130; x += 10) expected.push_back(x);
    std::vector<double> seen;
    bool pressed = false;
    for (const double x : surfaceMovesX) {
        const double fromContent = std::round(x - surfacePressX[0] + 10);
        if (!pressed) {
            pressed = fromContent == 10;
            continue;
        }
        if (seen.empty() || fromContent != seen.back()) seen.push_back(fromContent);
    }
    EXPECT_EQ(seen, expected);

    perform("drag", "10,10");
    perform("drag", "a>b");
    for (int spin = 0; spin < 20; ++spin) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(ScriptPointerTest, PressAndLiftHoldTheButtonAcrossSteps) {
    perform("press", "40,40");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return presses.size() == 1; }));
    for (int spin = 0; spin < 20; ++spin) g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(releases.empty()) << "the button stays down until the lift";
    perform("lift", "60,40");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return releases.size() == 1; }));
    EXPECT_NEAR(releases[0].x, 60, 1);
}

TEST_F(ScriptPointerTest, HoverEntersTheWidgetUnderThePointer) {
    perform("hover", "50,50");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return enters == 1; }));
    EXPECT_TRUE(presses.empty());
}

struct ScriptTypingTest : GtkStarted, ::testing::Test {
    Gtk::Window window;
    Gtk::Entry entry;

    void SetUp() override {
        window.set_child(entry);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped(); }));
        entry.grab_focus();
    }
    void TearDown() override { window.close(); }
};

TEST_F(ScriptTypingTest, TypesIntoTheFocusedFieldOutsideTheMainWindow) {
    DebugDriver::perform("text", "hello", window);
    EXPECT_EQ(entry.get_text(), "hello");
    DebugDriver::perform("key", "delete", window);
    DebugDriver::perform("key", "left", window);
    DebugDriver::perform("key", "space", window);
    EXPECT_EQ(entry.get_text(), "hel l");
    DebugDriver::perform("key", "K", window);
    DebugDriver::perform("key", "cmd+ctrl+k", window);
    DebugDriver::perform("key", "ctrl+k", window);  // a shortcut types nothing
    EXPECT_EQ(entry.get_text(), "hel l");
}

// The application's accelerators take a Ctrl key the window passes on, as a real key press's are.
struct ScriptAcceleratorTest : GtkStarted, ::testing::Test {};

TEST_F(ScriptAcceleratorTest, AnAcceleratorOfTheApplicationRunsItsAction) {
    // An id of its own: an anonymous application another test of the same process registered
    // may still be exported on the bus at the path an anonymous one takes.
    auto application = Gtk::Application::create("org.velmo.ScriptAcceleratorTest", Gio::Application::Flags::NON_UNIQUE);
    ASSERT_TRUE(application->register_application());
    Gtk::ApplicationWindow window(application);
    Gtk::Entry entry;
    window.set_child(entry);
    int shown = 0;
    window.add_action("show-today", [&shown] { ++shown; });
    application->set_accel_for_action("win.show-today", "<Control>t");
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped(); }));
    entry.grab_focus();
    DebugDriver::perform("key", "ctrl+t", window);
    EXPECT_EQ(shown, 1);
    DebugDriver::perform("key", "ctrl+shift+t", window);  // no accelerator of its own
    DebugDriver::perform("key", "t", window);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(entry.get_text(), "t");
    window.close();
}

TEST(ScriptKeyEvent, ReadsAsTheKeyboardMonitorReadsARealKey) {
    const KeyEvent slash = scriptKeyEvent(*scriptKey("ctrl+cmd+shift+slash"));
    EXPECT_EQ(slash.type, KeyEvent::Type::keyDown);
    EXPECT_EQ(slash.characters, "/");
    EXPECT_EQ(slash.modifiers, (KeyEvent::Modifiers{.control = true, .shift = true}));
    const KeyEvent up = scriptKeyEvent(*scriptKey("up"));
    EXPECT_EQ(up.key, KeyEvent::Key::up);
    EXPECT_EQ(up.text, "");
    EXPECT_EQ(scriptKeyEvent(*scriptKey("delete")).key, KeyEvent::Key::backSpace);
    EXPECT_EQ(scriptReleaseEvent().type, KeyEvent::Type::modifiersChanged);
    EXPECT_TRUE(scriptReleaseEvent().modifiers.none());
}

}  // namespace
}  // namespace velmo
