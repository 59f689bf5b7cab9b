#include "ui/design/hint_label.hpp"

#include <gtest/gtest.h>

#include "ui/design/inline_hint.hpp"

namespace velmo {
namespace {

TEST(HoverHintPlacement, KeepsTheLabelInsideTheContainerExceptWhereItCannot) {
    const Size label{100, 28};
    const struct {
        const char* name;
        Rect source;
        HorizontalEdge edge;
        double containerWidth;
        Point origin;
    } cases[] = {
        {"trailing, room to spare", {{50, 100}, {30, 20}}, HorizontalEdge::trailing, 400, {96, 96}},
        {"leading, room to spare", {{250, 100}, {30, 20}}, HorizontalEdge::leading, 400, {134, 96}},
        // Pushed back so that its trailing edge stays 8 inside the container.
        {"trailing near the right edge", {{350, 100}, {30, 20}}, HorizontalEdge::trailing, 400, {292, 96}},
        // Moved to x = 8 even though it then covers the source.
        {"leading near the left edge", {{20, 100}, {30, 20}}, HorizontalEdge::leading, 400, {8, 96}},
        // Narrower than the label plus 16: hugs the leading side and overflows on the trailing one.
        {"narrow container", {{40, 100}, {30, 20}}, HorizontalEdge::trailing, 100, {8, 96}},
        {"container exactly label plus 16", {{40, 100}, {30, 20}}, HorizontalEdge::leading, 116, {8, 96}},
        // No vertical clamping: the taller label reaches above the container.
        {"source at the top", {{50, 0}, {30, 20}}, HorizontalEdge::trailing, 400, {96, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoverHintPlacement::origin(c.source, c.edge, label, c.containerWidth), c.origin);
    }
}

TEST(HoverHintKey, TheFirstPublishedHintInTreeOrderWins) {
    const HoverHintKey::Hint first{{"Archive", std::nullopt, "E", HorizontalEdge::trailing}, {{0, 0}, {10, 10}}};
    const HoverHintKey::Hint second{{"Delete", "2 items", "#", HorizontalEdge::leading}, {{20, 0}, {10, 10}}};

    HoverHintKey::Value value;
    HoverHintKey::reduce(value, std::nullopt);
    HoverHintKey::reduce(value, first);
    HoverHintKey::reduce(value, second);
    EXPECT_EQ(value, first);

    HoverHintKey::Value later;
    HoverHintKey::reduce(later, std::nullopt);
    HoverHintKey::reduce(later, second);
    EXPECT_EQ(later, second);
}

TEST(InlineHintPlacement, SitsFourPointsFromTheSourceAtItsCorner) {
    const Size source{120, 40};
    const Size label{80, 28};
    // Above: the label's bottom is 4 above the source's top; trailing edges line up.
    const Point above = InlineHintPlacement::origin(InlineHintEdge::aboveTrailing, source, label);
    EXPECT_EQ(above, (Point{40, -32}));
    EXPECT_EQ(above.x + label.width, source.width);
    EXPECT_EQ(above.y + label.height, -4);
    // Below: the label's bottom is 32 below the source's bottom, its top 4 below it.
    const Point below = InlineHintPlacement::origin(InlineHintEdge::belowLeading, source, label);
    EXPECT_EQ(below, (Point{0, 44}));
    EXPECT_EQ(below.y + label.height, source.height + 32);
    EXPECT_EQ(InlineHintPlacement::origin(InlineHintEdge::belowTrailing, source, label), (Point{40, 44}));
    EXPECT_EQ(InlineHintPlacement::origin(InlineHintEdge::aboveLeading, source, label), (Point{0, -32}));
}

TEST(InlineHintPlacement, ForcedShowsAlwaysAndDisabledNeverOtherwise) {
    const struct {
        bool forced, enabled, hovered, focused, shown;
    } cases[] = {
        {true, false, false, false, true},   {false, false, true, true, false}, {false, true, false, false, false},
        {false, true, true, false, true},    {false, true, false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InlineHintPlacement::isShown(c.forced, c.enabled, c.hovered, c.focused), c.shown)
            << c.forced << c.enabled << c.hovered << c.focused;
    }
}

}  // namespace
}  // namespace velmo
