#include "app/design/hover_hint.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/design/inline_hint.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

Gdk::Rectangle hintBoundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    return {static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y), static_cast<int>(bounds.size.width),
            static_cast<int>(bounds.size.height)};
}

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
        host.setContent(nullptr);
        window.destroy();
    }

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
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source->isHovered(); }));
    EXPECT_FALSE(host.shown());
    EXPECT_FALSE(host.labelView().get_visible());

    source->setEnabled(true);  // no pointer movement
    ASSERT_TRUE(host.shown());
    EXPECT_EQ(host.shown()->content.title, "Archive");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host.labelView().get_width() > 0; }));
    EXPECT_TRUE(host.labelView().get_visible());
    // Beside the source's trailing edge, centred on it.
    const Gdk::Rectangle label = hintBoundsIn(host.labelView(), host);
    const Gdk::Rectangle anchor = hintBoundsIn(first, host);
    EXPECT_EQ(label.get_x(), anchor.get_x() + anchor.get_width() + 16);
    EXPECT_EQ(label.get_y() + label.get_height() / 2, anchor.get_y() + anchor.get_height() / 2);
    EXPECT_FALSE(host.labelView().get_can_target());

    ASSERT_TRUE(pointAtCentre(second));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source->isHovered(); }));
    EXPECT_FALSE(host.shown());
    EXPECT_FALSE(host.labelView().get_visible());
}

TEST_F(HoverHintTest, OfTwoSourcesPublishingAtOnceTheEarlierInTheTreeWins) {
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
    EXPECT_EQ(hintBoundsIn(host.labelView(), host).get_x(), 8);
    ASSERT_TRUE(clickCentre(host.labelView()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return clicks == 1; }));
}

TEST_F(HoverHintTest, RevealedKeepsTheSpaceAndPassesClicksWhenHidden) {
    const int width = first.get_width();
    revealed(first, false);
    EXPECT_EQ(first.get_opacity(), 0);
    EXPECT_FALSE(first.get_can_target());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first.get_width() == width; }));
    revealed(first, true);
    EXPECT_EQ(first.get_opacity(), 1);
    EXPECT_TRUE(first.get_can_target());
}

class InlineHintTest : public testing::Test {
protected:
    void SetUp() override {
        for (Gtk::Button* button : {&target, &other}) button->set_size_request(120, 40);
        row.set_margin(60);
        window.set_child(row);
    }

    void place(InlineHintSource& source) {
        row.append(source);
        row.append(other);
        ASSERT_TRUE(presentForInput(window, other));
    }

    void TearDown() override {
        window.unset_child();
        window.destroy();
    }

    GtkStarted started;
    Gtk::Window window;
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 20};
    Gtk::Button target{"Reply"};
    Gtk::Button other{"Forward"};
};

TEST_F(InlineHintTest, ForcedShowsEvenWhenDisabledAndSitsFourPointsAboveWithTrailingEdgesAligned) {
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::aboveTrailing, true, false);
    place(source);
    ASSERT_TRUE(source.isShown());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    const Gdk::Rectangle label = hintBoundsIn(*source.labelView(), source);
    EXPECT_EQ(label.get_x() + label.get_width(), source.get_width());
    EXPECT_EQ(label.get_y() + label.get_height(), -4);
    EXPECT_FALSE(source.labelView()->get_can_target());
}

TEST_F(InlineHintTest, DisabledNeverShowsYetOnHoverRunsOnEveryEntry) {
    int entries = 0;
    InlineHintSource source(target, {"Reply", "R", std::nullopt}, InlineHintEdge::belowLeading, false, false,
                            [&] { ++entries; });
    place(source);
    for (int expected = 1; expected <= 2; ++expected) {
        ASSERT_TRUE(pointAtCentre(target));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return entries == expected; }));
        EXPECT_FALSE(source.isShown());
        ASSERT_TRUE(pointAtCentre(other));
        ASSERT_TRUE(iterateMainLoopUntil(
            [&] { return (other.get_state_flags() & Gtk::StateFlags::PRELIGHT) == Gtk::StateFlags::PRELIGHT; }));
    }
}

TEST_F(InlineHintTest, KeyboardFocusShowsTheHintWithoutThePointer) {
    InlineHintSource source(target, {"Reply", "R", "to all"}, InlineHintEdge::belowLeading, false, true);
    place(source);
    // The pointer rests away from the source and the focus starts elsewhere.
    ASSERT_TRUE(pointAtCentre(other));
    other.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source.isShown(); }));
    target.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.isShown(); }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return source.labelView()->get_width() > 0; }));
    EXPECT_EQ(hintBoundsIn(*source.labelView(), source).get_y(), source.get_height() + 4);
    other.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !source.isShown(); }));
}

TEST(HintLabelView, ALabelNeedingMoreThan440IsCutTitleFirst) {
    initGtkForTests();
    const std::string longText(120, 'w');
    HintLabelView view({longText, "12 of 30 threads", "E", std::nullopt});
    Gtk::Window window;
    window.set_child(view);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_width() > 0; }));
    EXPECT_EQ(view.get_width(), 440);
    EXPECT_EQ(view.get_height(), 28);
    int minimum = 0;
    int detailNatural = 0;
    int baseline = -1;
    view.detail()->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, detailNatural, baseline, baseline);
    EXPECT_EQ(view.detail()->get_width(), detailNatural);  // the detail keeps its width
    EXPECT_LT(view.title()->get_width(), 440 - detailNatural);
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
