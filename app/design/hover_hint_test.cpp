/*
 * Exercises hover and inline hints in live windows, with pointer, click and focus changes sent
 * through the input fixture. Hint state changes within the call that causes it, while sizes and
 * positions follow in a later layout, so the tests read the former directly and run the main loop
 * until the latter arrive. Placement is checked by converting bounds into a common widget's
 * coordinates, and drawing order and clipping by reading pixels back. The host does not own its
 * content, so each test that fills one takes the content out again before those widgets are
 * destroyed.
 */
#include "app/design/hover_hint.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design/inline_hint.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// The result is relative to target, so it can be negative: a label hanging above its source has a
// negative y when measured in that source.
Gdk::Rectangle hintBoundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    // Rounded: the bounds come through float transforms.
    return {static_cast<int>(std::lround(bounds.origin.x)), static_cast<int>(std::lround(bounds.origin.y)),
            static_cast<int>(std::lround(bounds.size.width)), static_cast<int>(std::lround(bounds.size.height))};
}

// What a shown widget draws, read back as pixels through its window's renderer.
class DrawnPixels {
public:
    // The widget must already be laid out and belong to a shown window, because its size and its
    // native's renderer are read here. The viewport starts at 0, 0, so pixel coordinates equal the
    // widget's own.
    explicit DrawnPixels(Gtk::Widget& shown) : width_(shown.get_width()) {
        GskRenderNode* node = widgetRenderNode(shown);
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(shown.gobj()));
        graphene_rect_t viewport;
        graphene_rect_init(&viewport, 0, 0, static_cast<float>(width_), static_cast<float>(shown.get_height()));
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
        bytes_.resize(static_cast<std::size_t>(width_) * shown.get_height() * 4);
        // Copies the pixels out with rows of exactly width_ * 4 bytes, the stride that at()
        // assumes; after that the texture and node can be released.
        gdk_texture_download(texture, bytes_.data(), static_cast<gsize>(width_) * 4);
        g_object_unref(texture);
        gsk_render_node_unref(node);
    }

    // Blue, green, red and alpha, as the download lays them out in memory.
    [[nodiscard]] std::array<std::uint8_t, 4> at(int x, int y) const {
        // In a drawing 500 wide, at(3, 2) starts at byte (2 * 500 + 3) * 4 = 4012. The point is
        // not checked against the size, so callers keep it inside the widget.
        const auto i = (static_cast<std::size_t>(y) * width_ + x) * 4;
        return {bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]};
    }
    [[nodiscard]] bool isRed(int x, int y) const {
        const auto pixel = at(x, y);
        // Leaves some room around pure red, which reads as 0, 0, 255, instead of asking for exact
        // values.
        return pixel[0] < 40 && pixel[1] < 40 && pixel[2] > 215;
    }
    // Whether two drawings agree over a rectangle.
    [[nodiscard]] bool sameOver(const DrawnPixels& other, const Gdk::Rectangle& area) const {
        // The right and bottom edges are exclusive, and the area must lie inside both drawings.
        for (int y = area.get_y(); y < area.get_y() + area.get_height(); ++y) {
            for (int x = area.get_x(); x < area.get_x() + area.get_width(); ++x) {
                if (at(x, y) != other.at(x, y)) return false;
            }
        }
        return true;
    }

private:
    int width_;
    std::vector<std::uint8_t> bytes_;
};

// A plain red block.
class RedBlock : public Gtk::Widget {
public:
    // The request is only a minimum; the drawing below fills whatever size the parent allocates.
    RedBlock(int width, int height) { set_size_request(width, height); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        snapshot->append_color(Gdk::RGBA("#ff0000"), Gdk::Rectangle(0, 0, get_width(), get_height()));
    }
};

// A source near the top of a short scrolled list, with room below it to scroll.
struct ScrolledColumn {
    // With a source 40 high the column is 20 + 40 + 400 = 460 high in a view of 120, which leaves
    // 340 to scroll. The source stays the caller's.
    explicit ScrolledColumn(Gtk::Widget& source) {
        filler.set_size_request(200, 400);
        column.append(gap);
        column.append(source);
        column.append(filler);
        gap.set_size_request(200, 20);
        scroller.set_child(column);
        scroller.set_size_request(240, 120);
        // EXTERNAL allows vertical scrolling without a scrollbar, so the tests move the adjustment
        // themselves.
        scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
        scroller.set_valign(Gtk::Align::START);
        // Together with the gap this puts the source at y = 60 + 20 = 80 in the host before
        // scrolling.
        scroller.set_margin(60);
    }

    Gtk::ScrolledWindow scroller;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    Gtk::Box gap;
    Gtk::Box filler;
};

// Nests first inside outer, with second beside them, so the pointer can rest on a widget and its
// container at once, or on neither.
class HoverHintTest : public testing::Test {
protected:
    void SetUp() override {
        for (Gtk::Button* button : {&first, &second}) button->set_size_request(200, 40);
        outer.append(first);
        row.append(outer);
        row.append(second);
        row.set_valign(Gtk::Align::CENTER);
        host.setContent(&row);
        window.set_default_size(500, 200);
        window.set_child(host);
        ASSERT_TRUE(presentForInput(window, first));
    }

    void TearDown() override {
        window.unset_child();
        // Members are destroyed in reverse order, so row goes before host; the host has to let go
        // of it here, while it still exists.
        host.setContent(nullptr);
        window.destroy();
    }

    // Declared first, so it is constructed before the widgets and destroyed after them.
    GtkStarted started;
    Gtk::Window window;
    HoverHintHost host;
    Gtk::Box row{Gtk::Orientation::HORIZONTAL};
    Gtk::Box outer{Gtk::Orientation::HORIZONTAL};
    Gtk::Button first{"Archive"};
    Gtk::Button second{"Delete"};
};

TEST_F(HoverHintTest, ADisabledSourceShowsNothingUntilEnabledUnderThePointer) {
    auto source = hoverHint(first, {"Archive", "3 threads", "E", HorizontalEdge::trailing}, false);
    ASSERT_TRUE(pointAtCentre(first));
    // A disabled source still tracks the pointer, so this wait ends although nothing is shown.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source->isHovered(); }));
    EXPECT_FALSE(host.shown());
    EXPECT_FALSE(host.labelView().get_visible());

    // Enabling refreshes the host within the call, so shown() is checked without running the main
    // loop. The label gets its width only at the next allocation, which the wait further down
    // covers.
    source->setEnabled(true);  // no pointer movement
    ASSERT_TRUE(host.shown());
    EXPECT_EQ(host.shown()->content.title, "Archive");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host.labelView().get_width() > 0; }));
    EXPECT_TRUE(host.labelView().get_visible());
    // Beside the source's trailing edge, centred on it.
    const Gdk::Rectangle label = hintBoundsIn(host.labelView(), host);
    const Gdk::Rectangle anchor = hintBoundsIn(first, host);
    // The label starts 16 past the anchor: a source from 0 to 200 puts it at 216.
    EXPECT_EQ(label.get_x(), anchor.get_x() + anchor.get_width() + 16);
    EXPECT_EQ(label.get_y() + label.get_height() / 2, anchor.get_y() + anchor.get_height() / 2);
    EXPECT_FALSE(host.labelView().get_can_target());

    ASSERT_TRUE(pointAtCentre(second));
    // The leave handler clears the hover flag and refreshes the host in one go, so the hint is
    // already gone when this wait ends.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source->isHovered(); }));
    EXPECT_FALSE(host.shown());
    EXPECT_FALSE(host.labelView().get_visible());
}

TEST_F(HoverHintTest, OfTwoSourcesPublishingAtOnceTheEarlierInTheTreeWins) {
    // The inner source is created first, so creation order would favour it; the host instead walks
    // its content from the top and meets outer before first.
    auto inner = hoverHint(first, {"Inner", std::nullopt, std::nullopt, HorizontalEdge::trailing});
    auto container = hoverHint(outer, {"Outer", std::nullopt, std::nullopt, HorizontalEdge::trailing});
    ASSERT_TRUE(pointAtCentre(first));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return inner->isHovered() && container->isHovered(); }));
    ASSERT_TRUE(host.shown());
    EXPECT_EQ(host.shown()->content.title, "Outer");
    // One label per host, whatever publishes.
    int labels = 0;
    for (Gtk::Widget* child = host.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        labels += dynamic_cast<HintLabelView*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(labels, 1);
    // Destroying a source detaches it, and detaching refreshes the host at once. Only the inner
    // source still publishes, so its hint replaces the other without pointer movement.
    container.reset();
    ASSERT_TRUE(host.shown());
    EXPECT_EQ(host.shown()->content.title, "Inner");
}

TEST_F(HoverHintTest, AClickOnTheLabelLandsOnTheWidgetBeneath) {
    // A leading hint at the window's left edge is moved to x = 8, over its own source.
    auto source = hoverHint(first, {"Archive", std::nullopt, std::nullopt, HorizontalEdge::leading});
    int clicks = 0;
    first.signal_clicked().connect([&] { ++clicks; });
    ASSERT_TRUE(pointAtCentre(first));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host.labelView().get_visible() && host.labelView().get_width() > 0; }));
    // The source begins at the left edge, so a label on its leading side would fall outside the
    // host; placement holds it at 8 instead.
    EXPECT_EQ(hintBoundsIn(host.labelView(), host).get_x(), 8);
    // The label's centre lies over first, and the label cannot be targeted, so the button receives
    // the click.
    ASSERT_TRUE(clickCentre(host.labelView()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return clicks == 1; }));
}

TEST(HoverHintFollowing, AHintFollowsItsSourceThroughAScrolledList) {
    initGtkForTests();
    Gtk::Window window;
    HoverHintHost host;
    Gtk::Button button{"Archive"};
    button.set_size_request(200, 40);
    // The scrolled view lies between the button and the host, so it can lay out its own content
    // without the host being allocated.
    ScrolledColumn list(button);
    host.setContent(&list.scroller);
    window.set_default_size(500, 300);
    window.set_child(host);
    ASSERT_TRUE(presentForInput(window, button));
    auto source = hoverHint(button, {"Archive", std::nullopt, "E", HorizontalEdge::trailing});
    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(
        iterateMainLoopUntil([&] { return host.labelView().get_visible() && host.labelView().get_width() > 0; }));
    // The first step away from the top may lay out the whole window (the list restyles its edges).
    list.scroller.get_vadjustment()->set_value(6);
    // The button's top moves from 80 to 74.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hintBoundsIn(button, host).get_y() == 60 + 20 - 6; }));
    // Lets pending layouts finish, so the position read next is a settled one to compare with.
    waitForFrames(host);
    const int before = hintBoundsIn(host.labelView(), host).get_y();

    // Further scrolling lays out the list alone, not the host; the source stays under the pointer.
    list.scroller.get_vadjustment()->set_value(18);
    // The button now spans 62 to 102 and the pointer still rests at y = 100, its first centre. A
    // longer step would move the source away from the pointer and end the hint.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hintBoundsIn(button, host).get_y() == 60 + 20 - 18; }));
    // The scroll went from 6 to 18, so the label must rise by the same 12. This relies on the host
    // comparing source positions after each layout of the window.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hintBoundsIn(host.labelView(), host).get_y() == before - 12; }));
    const Gdk::Rectangle label = hintBoundsIn(host.labelView(), host);
    const Gdk::Rectangle anchor = hintBoundsIn(button, host);
    EXPECT_EQ(label.get_y() + label.get_height() / 2, anchor.get_y() + anchor.get_height() / 2);
    // The source removes its controller from the button and detaches from the host, so it goes
    // while both still exist.
    source.reset();
    window.unset_child();
    host.setContent(nullptr);
    window.destroy();
}

TEST_F(HoverHintTest, RevealedKeepsTheSpaceAndPassesClicksWhenHidden) {
    const int width = first.get_width();
    revealed(first, false);
    EXPECT_EQ(first.get_opacity(), 0);
    EXPECT_FALSE(first.get_can_target());
    // Opacity and targeting take no part in measuring, so the button keeps its width.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first.get_width() == width; }));
    revealed(first, true);
    EXPECT_EQ(first.get_opacity(), 1);
    EXPECT_TRUE(first.get_can_target());
}

// A row that runs a change while it is laid out, as the window's columns tell the sidebar its form.
// A widget with no layout manager, so that GTK calls its allocation below.
class RowChangingInLayout : public Gtk::Widget {
public:
    // Glib::ObjectBase is a virtual base, so this most derived class initialises it, here with a
    // type name of its own.
    explicit RowChangingInLayout(Gtk::Widget& child) : Glib::ObjectBase("VelmoRowChangingInLayout"), child_(child) {
        child_.set_parent(*this);
    }
    // The child is borrowed, so it must outlive the row; the test declares the button before the
    // row for that reason.
    ~RowChangingInLayout() override { child_.unparent(); }

    // Runs once, in the next allocation after it is set.
    std::function<void()> duringLayout;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        child_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        child_.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        // The child gets at most its natural width: a request of 200 in a row of 500 yields 200,
        // and the rest stays free beside it.
        child_.size_allocate(Gtk::Allocation(0, 0, std::min(width, natural), height), baseline);
        // Emptied before it is called, so a further layout caused by the change does not run it
        // again. The call falls inside the host's allocation of its content, the moment in which
        // the host holds refreshes back.
        if (auto change = std::exchange(duringLayout, nullptr)) change();
    }

private:
    Gtk::Widget& child_;
};

TEST(HoverHintInLayout, ASourceChangedWhileTheContentIsLaidOutShowsItsHintOnceThatLayoutEnds) {
    GtkStarted started;
    Gtk::Window window;
    HoverHintHost host;
    Gtk::Button button{"Sidebar"};
    button.set_size_request(200, 40);
    RowChangingInLayout row(button);
    host.setContent(&row);
    window.set_default_size(500, 200);
    window.set_child(host);
    ASSERT_TRUE(presentForInput(window, button));
    auto source = hoverHint(button, {"Compact sidebar", std::nullopt, "F9", HorizontalEdge::trailing});
    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host.shown() && host.labelView().get_width() > 0; }));

    // Replacing the label within the host's own allocation would ask the host for a new size that
    // GTK drops: the change waits for the end of that layout, and shows then.
    ToolkitComplaints complaints;
    std::optional<std::string> shownInLayout;
    // setContent reaches the host's refresh, which only notes the request while allocating, so the
    // title read here is still the old one. The new title appears when the frame's layout has
    // ended.
    row.duringLayout = [&] {
        source->setContent({"Wide sidebar", std::nullopt, "F9", HorizontalEdge::trailing});
        shownInLayout = host.shown() ? std::optional(host.shown()->content.title) : std::nullopt;
    };
    button.set_size_request(220, 40);  // the row is laid out anew
    // An EXPECT here, unlike an ASSERT, lets a failing test go on to the cleanup at its end.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host.shown() && host.shown()->content.title == "Wide sidebar"; }));
    // Also fails if the change never ran, since shownInLayout would then still be empty.
    EXPECT_EQ(shownInLayout, "Compact sidebar");
    EXPECT_TRUE(host.labelView().get_visible());
    // The changed label must reach the screen without a warning counted since complaints was
    // created.
    EXPECT_EQ(complaints.count(), 0);
    window.unset_child();
    host.setContent(nullptr);
    window.destroy();
}

// Leaves the window unpresented in SetUp, because each test first builds its own source and puts
// it in the row, either through place or by hand.
class InlineHintTest : public testing::Test {
protected:
    void SetUp() override {
        for (Gtk::Button* button : {&target, &other}) button->set_size_request(120, 40);
        // Leaves room inside the host for labels hanging above or below a control: a height of 28
        // and a gap of 4 need 32.
        row.set_margin(60);
        host.setContent(&row);
        window.set_child(host);
    }

    void place(InlineHintSource& source) {
        // The source is itself a widget that goes into the row in place of target; other follows
        // it as a spot for the pointer and focus to rest.
        row.append(source);
        row.append(other);
        ASSERT_TRUE(presentForInput(window, other));
    }

    void TearDown() override {
        window.unset_child();
        host.setContent(nullptr);
        window.destroy();
    }

    GtkStarted started;
    Gtk::Window window;
    HoverHintHost host;
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 20};
    Gtk::Button target{"Reply"};
    Gtk::Button other{"Forward"};
};

TEST_F(InlineHintTest, ForcedShowsEvenWhenDisabledAndSitsFourPointsAboveWithTrailingEdgesAligned) {
    // The last two arguments are forced and enabled, so here only forcing can show the hint.
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::aboveTrailing, true, false);
    place(source);
    ASSERT_TRUE(source.isShown());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    const Gdk::Rectangle label = hintBoundsIn(*source.labelView(), source);
    EXPECT_EQ(label.get_x() + label.get_width(), source.get_width());
    // Measured in the source's coordinates, where 0 is its top edge: the label runs from -32 to
    // -4.
    EXPECT_EQ(label.get_y() + label.get_height(), -4);
    EXPECT_FALSE(source.labelView()->get_can_target());
}

TEST_F(InlineHintTest, DisabledNeverShowsYetOnHoverRunsOnEveryEntry) {
    int entries = 0;
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::belowLeading, false, false,
                            [&] { ++entries; });
    place(source);
    // Two rounds tell a callback run on every entry from one that runs only the first time.
    for (int expected = 1; expected <= 2; ++expected) {
        ASSERT_TRUE(pointAtCentre(target));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return entries == expected; }));
        EXPECT_FALSE(source.isShown());
        ASSERT_TRUE(pointAtCentre(other));
        // Waits until the pointer has really arrived on the other button; otherwise the next round
        // might not count as a new entry.
        ASSERT_TRUE(iterateMainLoopUntil(
            [&] { return (other.get_state_flags() & Gtk::StateFlags::PRELIGHT) == Gtk::StateFlags::PRELIGHT; }));
    }
}

TEST_F(InlineHintTest, KeyboardFocusShowsTheHintWithoutThePointer) {
    InlineHintSource source(target, {"Reply", "R", "to all"}, InlineHintEdge::belowLeading, false, true);
    place(source);
    // The pointer rests away from the source and the focus starts elsewhere.
    ASSERT_TRUE(pointAtCentre(other));
    // Puts the focus on a known widget first, so that the hint's later appearance can only come
    // from target taking it.
    other.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source.isShown(); }));
    target.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.isShown(); }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    // Below the source, the gap of 4 is counted from its bottom edge.
    EXPECT_EQ(hintBoundsIn(*source.labelView(), source).get_y(), source.get_height() + 4);
    other.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source.isShown(); }));
}

TEST_F(InlineHintTest, ALaterSiblingThatOverlapsTheLabelDoesNotCoverIt) {
    // Forced, so the label stays up wherever the pointer and focus are.
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::belowLeading, true, true);
    RedBlock cover(300, 80);
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    column.append(source);
    column.append(cover);  // drawn after the source, right where the label hangs
    row.append(column);
    ASSERT_TRUE(presentForInput(window, cover));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    // The label is a child of the host rather than of its source, which lets it be drawn after all
    // of the content.
    EXPECT_EQ(source.labelView()->get_parent(), &host);
    const Gdk::Rectangle label = hintBoundsIn(*source.labelView(), host);
    const Gdk::Rectangle block = hintBoundsIn(cover, host);
    // Without an overlap the pixel checks below would pass whatever the drawing order. The next
    // condition keeps red visible to the right of the label, where the first sample is taken.
    ASSERT_TRUE(block.intersects(label));
    ASSERT_GT(block.get_x() + block.get_width(), label.get_x() + label.get_width() + 20);

    const DrawnPixels drawn(host);
    const int middle = label.get_y() + label.get_height() / 2;
    EXPECT_TRUE(drawn.isRed(label.get_x() + label.get_width() + 10, middle));  // the block beside the label
    // Samples 3 inside each end of the label at mid-height, where the block would show red if it
    // were drawn on top.
    for (const int x : {label.get_x() + 3, label.get_x() + label.get_width() - 3}) EXPECT_FALSE(drawn.isRed(x, middle));

    // A hidden control takes its label out of the window's layer, and brings it back when shown.
    source.set_visible(false);
    // Hiding the control hands the label back within the call, so no wait is needed; under a
    // hidden parent it is unmapped as well.
    EXPECT_EQ(source.labelView()->get_parent(), &source);
    EXPECT_FALSE(source.labelView()->get_mapped());
    source.set_visible(true);
    EXPECT_EQ(source.labelView()->get_parent(), &host);
    EXPECT_TRUE(source.labelView()->get_mapped());
}

TEST_F(InlineHintTest, ALabelFollowsItsControlThroughAScrolledListAndIsCutWhereTheListEnds) {
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::aboveLeading, true, false);
    // Forced but disabled, so dropping the forcing later is enough to hide the hint.
    ScrolledColumn list(source);
    list.scroller.set_margin(0);
    row.append(list.scroller);
    ASSERT_TRUE(presentForInput(window, target));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    const auto labelY = [&] { return hintBoundsIn(*source.labelView(), host).get_y(); };
    const int before = labelY();
    // The label's top lies its height of 28 and the gap of 4 above the control.
    EXPECT_EQ(before, hintBoundsIn(target, host).get_y() - 32);

    // Scrolled up out of sight, the control takes its label along and the list cuts both away:
    // what lies above the list is drawn as though there were no hint.
    list.scroller.get_vadjustment()->set_value(40);
    // With the list's top at 60 the label now runs from 8 to 36, wholly above the list yet still
    // inside the host, so its area can be read from the drawing.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return labelY() == before - 40; }));
    const Gdk::Rectangle label = hintBoundsIn(*source.labelView(), host);
    ASSERT_LT(label.get_y(), hintBoundsIn(list.scroller, host).get_y());
    const DrawnPixels withHint(host);
    source.setForced(false);
    // Makes sure the second drawing really lacks the hint; two drawings that both had it would
    // agree as well.
    ASSERT_FALSE(source.isShown());
    const DrawnPixels withoutHint(host);
    // Compares only the label's area, since other parts of the host are not at issue here.
    EXPECT_TRUE(withHint.sameOver(withoutHint, label));
}

TEST(HintLabelView, ALabelNeedingMoreThan440IsCutTitleFirst) {
    initGtkForTests();
    // Wide enough to pass the limit on its own, so the row has to be cut.
    const std::string longText(120, 'w');
    HintLabelView view({longText, "12 of 30 threads", "E", std::nullopt});
    Gtk::Window window;
    window.set_child(view);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_width() > 0; }));
    // The natural width stops at the maximum and the minimum equals it, so the window gives the
    // view exactly this width.
    EXPECT_EQ(view.get_width(), 440);
    EXPECT_EQ(view.get_height(), 28);
    int minimum = 0;
    int detailNatural = 0;
    int baseline = -1;
    view.detail()->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, detailNatural, baseline, baseline);
    // The title can absorb the whole excess, so the cutting loop has nothing left to take from the
    // detail.
    EXPECT_EQ(view.detail()->get_width(), detailNatural);  // the detail keeps its width
    // The bound is loose: padding, gaps and the key cap take their share of the 440 too.
    EXPECT_LT(view.title()->get_width(), 440 - detailNatural);
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
