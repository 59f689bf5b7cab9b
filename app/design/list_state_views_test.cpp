/*
 * Exercises the empty, loading and failed list views as live GTK widgets, checking their state,
 * the render nodes they draw and what assistive technologies are told. Timing is driven from the
 * tests: ManualDelay replaces the skeleton's timer, and the main loop is run until a condition
 * holds. Each widget is declared before the Shown that presents it, so the window lets go of it
 * while it still exists. The accessibility tests run their bodies through
 * expectInAccessibleProcess and report by return value.
 */
#include "app/design/list_state_views.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// A virtual clock for the skeleton's wait: the test says when the time has passed.
struct ManualDelay {
    // Empty until a wait is requested, so comparing it with a number also proves that the request
    // was made.
    std::optional<double> asked;
    std::function<void()> pending;
    // Never emitted. It only supplies a real connection to return; cutting that connection leaves
    // `pending` in place.
    sigc::signal<void()> keepAlive;

    // The returned function captures this clock's address, so the clock must stay alive and
    // unmoved for as long as it may be called.
    SkeletonList::Delay delay() {
        return [this](double seconds, std::function<void()> done) {
            asked = seconds;
            pending = std::move(done);
            return keepAlive.connect([] {});
        };
    }
    // Empties `pending` before running the callback, so a wait requested from inside it is kept.
    // With nothing pending, the call throws std::bad_function_call.
    void elapse() { std::exchange(pending, nullptr)(); }
};

// Keeps a widget on screen for one scope. The constructor returns after the wait for a first
// allocation, because sizes and drawing mean nothing before it.
struct Shown {
    Gtk::Window window;
    explicit Shown(Gtk::Widget& content) {
        window.set_default_size(480, 640);
        window.set_child(content);
        window.present();
        iterateMainLoopUntil([&] { return content.get_width() > 0; });
    }
    ~Shown() {
        // The content belongs to the test, so it is detached before the window is destroyed.
        window.unset_child();
        window.destroy();
    }
};

TEST(SkeletonList, WaitsThenShowsAtFullStrengthThenBreathes) {
    initGtkForTests();
    ManualDelay clock;
    SkeletonList skeleton(false, clock.delay());
    Shown shown(skeleton);
    EXPECT_EQ(clock.asked, 0.15);
    EXPECT_EQ(skeleton.shownOpacity(), 0);
    GskRenderNode* hidden = widgetRenderNode(skeleton);
    EXPECT_TRUE(renderNodes(hidden, GSK_COLOR_NODE).empty());
    // The node is null when the widget drew nothing, which is a valid result here, so the release
    // is guarded.
    if (hidden != nullptr) gsk_render_node_unref(hidden);

    clock.elapse();
    // The phase turns dimmed at once while the drawn opacity still starts from 1; only running
    // frames bring it down.
    EXPECT_TRUE(skeleton.phase().isDimmed);
    EXPECT_EQ(skeleton.shownOpacity(), 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return skeleton.shownOpacity() < 0.99; }));
    EXPECT_GE(skeleton.shownOpacity(), 0.7);
}

TEST(SkeletonList, ReducedMotionNeverDims) {
    initGtkForTests();
    // Either switch must be enough alone: the first pass reduces motion through the constructor,
    // the second through the process-wide settings.
    for (const bool processWide : {false, true}) {
        Motion::setSettings(MotionSettings{.reducesMotion = processWide});
        ManualDelay clock;
        SkeletonList skeleton(!processWide, clock.delay());
        Shown shown(skeleton);
        clock.elapse();
        waitForFrames(skeleton);
        EXPECT_FALSE(skeleton.phase().isDimmed);
        EXPECT_EQ(skeleton.shownOpacity(), 1);
    }
    // The settings are shared by the whole process, so the defaults go back for the tests that
    // follow.
    Motion::setSettings(MotionSettings{});
}

TEST(SkeletonList, DrawsNineRowsOfBarsFadingDownwards) {
    initGtkForTests();
    ManualDelay clock;
    SkeletonList skeleton(true, clock.delay());
    Shown shown(skeleton);
    clock.elapse();
    GskRenderNode* node = widgetRenderNode(skeleton);
    const auto bars = renderNodes(node, GSK_COLOR_NODE);
    // Nine rows of three bars. Within a row the order is first, date, second, so row 5 owns bars
    // 15, 16 and 17.
    ASSERT_EQ(bars.size(), 27u);
    const auto opacities = renderNodes(node, GSK_OPACITY_NODE);
    ASSERT_EQ(opacities.size(), 8u);  // full strength (the list, row 0) draws no opacity node
    const struct {
        int row;
        float first, second;
    } cases[] = {{0, 128, 300}, {5, 96, 216}, {8, 128, 256}};
    for (const auto& c : cases) {
        graphene_rect_t first, date, second;
        gsk_render_node_get_bounds(bars[3 * c.row], &first);
        gsk_render_node_get_bounds(bars[3 * c.row + 1], &date);
        gsk_render_node_get_bounds(bars[3 * c.row + 2], &second);
        EXPECT_FLOAT_EQ(first.size.width, c.first) << c.row;
        EXPECT_FLOAT_EQ(date.size.width, 36) << c.row;
        // The date bar is aligned to the end: its right edge lies 24 short of the 480 wide window,
        // at 456.
        EXPECT_FLOAT_EQ(date.origin.x + 36, 480 - 24) << c.row;
        EXPECT_FLOAT_EQ(second.size.width, c.second) << c.row;
        EXPECT_FLOAT_EQ(first.origin.x, 32) << c.row;
        // Rows start 88 down and are 56 apart. Row 5 starts at 88 + 280 = 368, which puts its bars
        // at 386.5 and 405.5.
        EXPECT_FLOAT_EQ(first.origin.y, 88 + 56 * c.row + 18.5f) << c.row;
        EXPECT_FLOAT_EQ(second.origin.y, 88 + 56 * c.row + 37.5f) << c.row;
    }
    // The last opacity node belongs to row 8, the faintest, at one ninth of full strength.
    EXPECT_NEAR(gsk_opacity_node_get_opacity(opacities.back()), 1.0 / 9, 1e-6);
    gsk_render_node_unref(node);
}

TEST(SkeletonListAccessibility, IsOneNodeWithoutChildren) {
    expectInAccessibleProcess([] {
        ManualDelay clock;
        SkeletonList skeleton(false, clock.delay());
        // GTK returns null when the property matches and otherwise an allocated string, which has
        // to be freed.
        char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(skeleton.gobj()),
                                                         GTK_ACCESSIBLE_PROPERTY_LABEL, "Getting your mail");
        const bool held = wrong == nullptr && skeleton.get_first_child() == nullptr;
        g_free(wrong);
        return held;
    });
}

TEST(EmptyStateView, ShowsAButtonOnlyWithBothItsTitleAndItsAction) {
    initGtkForTests();
    EmptyStateView titleOnly("Nothing here", std::nullopt, std::nullopt, nullptr, std::nullopt, false);
    EXPECT_EQ(titleOnly.stamp(), nullptr);
    EXPECT_EQ(titleOnly.actionButton(), nullptr);
    // The texts alone: no gap above them for a stamp.
    EXPECT_EQ(titleOnly.get_first_child(), titleOnly.get_last_child());

    EmptyStateView titleWithoutAction("Nothing here", std::nullopt, "Refresh", nullptr, std::nullopt, false);
    EXPECT_EQ(titleWithoutAction.actionButton(), nullptr);
    EmptyStateView actionWithoutTitle("Nothing here", std::nullopt, std::nullopt, [] {}, std::nullopt, false);
    EXPECT_EQ(actionWithoutTitle.actionButton(), nullptr);

    int pressed = 0;
    EmptyStateView both("Nothing here", "All caught up", "Refresh", [&] { ++pressed; }, std::nullopt, false);
    ASSERT_NE(both.actionButton(), nullptr);
    Shown shown(both);
    both.actionButton()->button().activate();
    // GTK delivers the click some time after activation, so the loop has to run before the press
    // is counted.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return pressed == 1; }));
}

TEST(EmptyStateView, StampLandsOnceOnFirstAppearance) {
    initGtkForTests();
    for (const bool reduced : {false, true}) {
        int landed = 0;
        EmptyStateView view("Inbox zero", std::nullopt, std::nullopt, nullptr,
                            EmptyStateView::Stamp{true, [&] { ++landed; }}, reduced);
        ASSERT_NE(view.stamp(), nullptr);
        // Before the view is mapped the stamp is invisible in both modes, but it waits enlarged
        // only when motion is allowed.
        EXPECT_EQ(view.stamp()->scale(), reduced ? 1.0 : 1.18);
        EXPECT_EQ(view.stamp()->get_opacity(), 0);
        // Shown is not used here because the same window is hidden and presented again below.
        Gtk::Window window;
        window.set_child(view);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.stamp()->get_opacity() >= 1; })) << reduced;
        EXPECT_EQ(landed, 1);
        if (reduced) {
            EXPECT_EQ(view.stamp()->scale(), 1);
        }
        // Opacity and scale are awaited separately, since the stamp may be fully opaque while it
        // is still shrinking.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.stamp()->scale() == 1; }));

        // Mapping the view a second time must neither replay the landing nor hide the stamp again.
        window.hide();
        window.present();
        iterateMainLoopUntil([&] { return view.get_mapped(); });
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(view.stamp()->get_opacity(), 1);
        window.unset_child();
        window.destroy();
    }

    int landed = 0;
    EmptyStateView resting("Inbox zero", std::nullopt, std::nullopt, nullptr,
                           EmptyStateView::Stamp{false, [&] { ++landed; }}, false);
    // A stamp that does not land is at full opacity before any window shows it, and its callback
    // stays unused.
    EXPECT_EQ(resting.stamp()->get_opacity(), 1);
    Shown shown(resting);
    EXPECT_EQ(landed, 0);
}

TEST(EmptyStateViewAccessibility, TheStampIsNotRead) {
    expectInAccessibleProcess([] {
        EmptyStateView view("Inbox zero", "Nothing new", std::nullopt, nullptr, EmptyStateView::Stamp{true, {}}, false);
        char* wrong =
            gtk_test_accessible_check_state(GTK_ACCESSIBLE(view.stamp()->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
        const bool held = wrong == nullptr;
        g_free(wrong);
        return held;
    });
}

TEST(FailedStateView, RetryingShowsTryingAgainAndCannotBePressed) {
    initGtkForTests();
    int retries = 0;
    FailedStateView view(true, [&] { ++retries; });
    Shown shown(view);
    EXPECT_EQ(view.buttonText().text(), "Trying again");
    EXPECT_FALSE(view.button().button().get_sensitive());
    EXPECT_EQ(view.keyHint().key(), "Enter");
    view.button().button().activate();
    // Lets the loop run before the count is read, since a click would not arrive within activate()
    // itself.
    waitForFrames(view);
    EXPECT_EQ(retries, 0);

    view.setRetrying(false);
    EXPECT_EQ(view.buttonText().text(), "Try again");
    EXPECT_TRUE(view.button().button().get_sensitive());
    view.button().button().activate();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return retries == 1; }));
}

}  // namespace
}  // namespace velmo
