/*
 * Puts a real mapped window through the scripted steps and checks what came of them: widget sizes,
 * scroll adjustments, files in a temporary folder, log messages and, for the position, the X
 * server's own answer through xdotool. The fixture presents the window and waits for its content
 * to be laid out, so a test can read sizes at once. Much of what a step does arrives in later
 * turns of the main loop, so the tests run the loop until a condition holds before they check.
 * Widgets local to a test leave the fixture's content before they go out of scope.
 */
#include "app/debug/window_steps.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/x11_window.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// Where the X server has the window's top left, as xdotool reads it; none when it cannot.
std::optional<std::pair<int, int>> windowOrigin(Gtk::Window& window) {
    const auto xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
    if (!xid) return std::nullopt;
    // A separate process asks, so the answer is the server's and not GTK's own idea of the window.
    // Its errors are discarded: a failed call shows only as a missing X or Y line, which gives no
    // origin below.
    FILE* read = popen(("xdotool getwindowgeometry --shell " + std::to_string(*xid) + " 2>/dev/null").c_str(), "r");
    if (read == nullptr) return std::nullopt;
    std::optional<int> x;
    std::optional<int> y;
    char line[128];
    while (std::fgets(line, sizeof line, read) != nullptr) {
        int value = 0;
        // sscanf gives 1 only when the prefix fits and a number follows: "X=120" sets x to 120,
        // "Y=48" leaves x alone and sets y, and a line such as "WIDTH=500" sets neither.
        if (std::sscanf(line, "X=%d", &value) == 1) x = value;
        if (std::sscanf(line, "Y=%d", &value) == 1) y = value;
    }
    pclose(read);
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

// A file that cannot be opened reads as an empty text, so a missing report fails the comparison
// instead of throwing.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A decorated window, its content a box that takes whatever size it is given.
struct WindowStepsTest : ::testing::Test {
    // Declared first, so GTK is started before the widgets below are made and outlives them.
    GtkStarted gtk;
    // Held by pointer so that a test can end the window's life early; TearDown accepts a null one.
    std::unique_ptr<Gtk::Window> window = std::make_unique<Gtk::Window>();
    Gtk::Box content{Gtk::Orientation::HORIZONTAL};
    TemporaryDirectory folder;

    void SetUp() override {
        window->set_default_size(500, 400);
        window->set_child(content);
        window->present();
        // Being mapped is not enough: the content has width 0 until its first layout, and the
        // tests read its size straight away.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return window->get_mapped() && content.get_width() > 0; }));
    }

    void TearDown() override {
        if (window) {
            // The content is a member of the fixture, not the window's to keep, so it is taken out
            // before the window is destroyed.
            window->unset_child();
            window->destroy();
        }
    }
};

TEST_F(WindowStepsTest, AResizeGivesTheContentItsSizeWithTheTopEdgeKept) {
    // Two empty origins would compare equal, so the check further down means something only once
    // `before` holds a real position.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return windowOrigin(*window).has_value(); }));
    const auto before = windowOrigin(*window);
    resizeScriptWindow(*window, Size{700, 520});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return content.get_width() == 700 && content.get_height() == 520; }))
        << content.get_width() << "x" << content.get_height();
    EXPECT_EQ(windowOrigin(*window), before);
    // The window keeps the size once its own layout has run again.
    EXPECT_TRUE(waitForQuietFrames(gtk_widget_get_frame_clock(GTK_WIDGET(window->gobj())), std::chrono::milliseconds(200)));
    EXPECT_EQ(content.get_width(), 700);
}

TEST_F(WindowStepsTest, ASweepTimesEveryWidthUntilItIsPaintedAndReportsThem) {
    // Read before the sweep starts, as the sweep is to hold this height through all its widths.
    const auto height = content.get_height();
    // Both ends count as steps: six steps from 500 to 540 have five gaps, 8 each when they are
    // even.
    runResizeSweep(*window, ResizeSweep{.from = 500, .to = 540}, folder.path());
    const auto report = folder.file("velmo-resize.txt");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return std::filesystem::exists(report); }));
    const std::string text = fileText(report);
    EXPECT_TRUE(std::regex_match(text, std::regex("Resize 500 to 540: 6 steps, median [0-9]+\\.[0-9] ms, p95 "
                                                  "[0-9]+\\.[0-9] ms, slowest [0-9]+\\.[0-9] ms\n")))
        << text;
    EXPECT_EQ(content.get_width(), 540);
    EXPECT_EQ(content.get_height(), height);
}

TEST_F(WindowStepsTest, ASweepWhoseWindowGoesStopsWithoutAReport) {
    LogCapture log;
    runResizeSweep(*window, ResizeSweep{.from = 500, .to = 900}, folder.path());
    // 516 lies past the first width and far short of 900, so the window goes in the middle of the
    // sweep.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return content.get_width() >= 516; }));
    window->unset_child();
    window->destroy();
    window.reset();
    const auto stopped = [&] {
        const auto messages = log.messages();
        return std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
            return message.find("The resize sweep's window went away") != std::string::npos;
        });
    };
    // Waiting for this line gives the missing report its meaning: checked earlier, the file could
    // be absent only because the sweep was still running.
    ASSERT_TRUE(iterateMainLoopUntil(stopped));
    EXPECT_FALSE(std::filesystem::exists(folder.file("velmo-resize.txt")));
}

TEST_F(WindowStepsTest, SettingsScrollMovesTheScrolledViewUnderItsPoint) {
    // Left half a plain box, right half a scrolled column 3,000 points long: 0.6 of the width in
    // falls on the column.
    Gtk::Box left;
    // Both children expand, so they share the spare width. In a content 500 wide the point lies at
    // 300, past the middle at 250.
    left.set_hexpand(true);
    Gtk::ScrolledWindow pane;
    pane.set_hexpand(true);
    pane.set_vexpand(true);
    Gtk::Box column;
    column.set_size_request(-1, 3000);
    pane.set_child(column);
    content.append(left);
    content.append(pane);
    const auto adjustment = pane.get_vadjustment();
    // Upper end and page size are filled in by the layout; before that the length worked out below
    // would be wrong.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_upper() >= 3000 && adjustment->get_page_size() > 0; }));
    // The largest value the adjustment can take, as a whole page stays visible: an upper end of
    // 3000 with a page of 400 gives 2600, and "0.25" then means 650.
    const double length = adjustment->get_upper() - adjustment->get_page_size();

    scrollScriptSettings(*window, "0.25");
    EXPECT_DOUBLE_EQ(adjustment->get_value(), length * 0.25);
    scrollScriptSettings(*window, "end");
    EXPECT_DOUBLE_EQ(adjustment->get_value(), length);
    scrollScriptSettings(*window, "middle");
    EXPECT_DOUBLE_EQ(adjustment->get_value(), length * 0.5);
    // A word that is neither a known name nor a number goes to the top. The view stood at its
    // middle before, so 0 shows that it moved.
    scrollScriptSettings(*window, "somewhere");
    EXPECT_DOUBLE_EQ(adjustment->get_value(), 0);

    // With the plain box under the point, nothing scrolls.
    scrollScriptSettings(*window, "end");
    content.reorder_child_after(left, pane);
    // The new order counts only once it is laid out; until then the column would still be under
    // the point.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return left.get_allocation().get_x() > pane.get_allocation().get_x(); }));
    // The view was left at its end, so a hit would show as 0 and an unchanged value proves that
    // nothing was scrolled.
    scrollScriptSettings(*window, "0");
    EXPECT_DOUBLE_EQ(adjustment->get_value(), length);
    content.remove(left);
    content.remove(pane);
}

TEST_F(WindowStepsTest, FlashListsEveryScrolledViewOfTheContentButThePopovers) {
    Gtk::ScrolledWindow outer;
    outer.set_size_request(320, 300);
    Gtk::Box inside{Gtk::Orientation::VERTICAL};
    Gtk::ScrolledWindow inner;
    // With vertical scrolling off and no content to overflow the width, this view shows no
    // scrollbar, which its line gives as "none".
    inner.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
    inner.set_size_request(200, 100);
    inside.append(inner);
    outer.set_child(inside);
    content.append(outer);
    // A popover menu holds a scrolled window of its own, in a window of its own.
    Gtk::PopoverMenu menu;
    // The parent makes the menu part of the content's widget tree, so a walk that did not leave
    // popovers out would list more than the two views expected.
    menu.set_parent(content);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return inner.get_width() >= 200 && outer.get_height() > 0; }));

    const auto lines = scrollerLines(content);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GtkScrolledWindow " + std::to_string(outer.get_width()) + "x" +
                            std::to_string(outer.get_height()) + ": GtkScrollbar");
    EXPECT_EQ(lines[1], "GtkScrolledWindow " + std::to_string(inner.get_width()) + "x" +
                            std::to_string(inner.get_height()) + ": none");

    writeScrollersFile(*window, folder.path());
    EXPECT_EQ(fileText(folder.file("velmo-scrollers.txt")), lines[0] + "\n" + lines[1] + "\n");
    // A popover attached with set_parent has to be detached by hand before it or its parent goes.
    menu.unparent();
    content.remove(outer);
}

TEST_F(WindowStepsTest, ActivateBringsTheWindowForwardAndBackGivesTheKeyboardBack) {
    Gtk::Window other;
    Gtk::Box otherContent;
    other.set_default_size(300, 200);
    other.set_child(otherContent);
    // The other window takes the keyboard first, so that the coming "front" has an active window
    // to remember.
    ASSERT_TRUE(presentForInput(other, otherContent));
    ASSERT_FALSE(window->is_active());

    activateScriptWindow(*window, "front");
    // Activation comes back from the window system later, and the two windows may hear of it in
    // different turns, so both states are awaited.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window->is_active() && !other.is_active(); }));
    activateScriptWindow(*window, "back");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return other.is_active() && !window->is_active(); }));
    // The window it gave back to is forgotten: a second "back" leaves the keyboard where it is.
    activateScriptWindow(*window, "back");
    // No change is expected, so there is no condition to wait for: twenty turns that do not block
    // give an unwanted activation the chance to show.
    for (int turn = 0; turn < 20; ++turn) g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(other.is_active());
    other.unset_child();
    other.destroy();
}

}  // namespace
}  // namespace velmo
