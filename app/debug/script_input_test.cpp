#include "app/debug/script_input.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/debug/debug_driver.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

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
    void TearDown() override {
        window.close();
        // A scripted run turns the cursor's blinking off for the process; GTK's default is back.
        Gtk::Settings::get_default()->property_gtk_cursor_blink() = true;
    }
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

// Runs the main loop for `span`, or until `reached` holds; whether it did.
bool reachedWithin(std::chrono::milliseconds span, const std::function<bool()>& reached) {
    const auto end = std::chrono::steady_clock::now() + span;
    const guint ticker = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!reached() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(ticker);
    return reached();
}

// A scripted run's "until" steps hold the steps after them until their condition holds.
TEST_F(ScriptTypingTest, StepsAfterAnUntilWaitForItsLogLine) {
    RecordingLogSink lines;
    const ScopedLogSink recording(lines);
    DebugDriver::run("until:log=the_list_is_ready text:a", window);
    const auto ended = [&] {
        const auto messages = lines.messages();
        return std::ranges::find(messages, "Input script ended") != messages.end();
    };
    // Long past the step's own slot, nothing is typed while the line has not come.
    EXPECT_FALSE(reachedWithin(std::chrono::milliseconds(800), [&] { return !entry.get_text().empty() || ended(); }));
    // A line logged before the step began would not count; this one comes after.
    const Logger log("velmo", "ScriptTest");
    log.notice("Now the list is ready to read");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entry.get_text() == "a"; }));
    EXPECT_TRUE(iterateMainLoopUntil(ended));
}

TEST_F(ScriptTypingTest, AnUntilWithoutAConditionStopsTheRunAndSaysWhy) {
    RecordingLogSink lines;
    const ScopedLogSink recording(lines);
    DebugDriver::run("until:frobnicate text:a", window);
    const auto said = [&](std::string_view line) {
        const auto messages = lines.messages();
        return std::ranges::find(messages, line) != messages.end();
    };
    ASSERT_TRUE(iterateMainLoopUntil([&] { return said("Input script ended"); }));
    EXPECT_TRUE(said("Input script stopped: until:frobnicate names no condition"));
    EXPECT_FALSE(reachedWithin(std::chrono::milliseconds(300), [&] { return !entry.get_text().empty(); }));
}

TEST_F(ScriptTypingTest, SettledHoldsOnceTheWindowHasStoppedDrawing) {
    // The entry's text changes each frame for half a second: nothing is typed before that ends.
    int ticks = 0;
    const gint64 started = g_get_monotonic_time();
    gint64 lastDraw = 0;
    entry.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
        ++ticks;
        entry.set_placeholder_text(std::to_string(ticks));
        lastDraw = g_get_monotonic_time();
        return g_get_monotonic_time() - started < 500'000;
    });
    DebugDriver::run("until:settled text:a", window);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entry.get_text() == "a"; }));
    EXPECT_GT(ticks, 5);
    EXPECT_GE(g_get_monotonic_time() - lastDraw, 200'000);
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
