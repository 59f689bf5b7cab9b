#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// The wrapping flow of chips: children left to right, `spacing` apart, a new line `lineSpacing`
// below when the next one would not fit; each line as tall as its tallest child, its children
// centred on its middle. Lines are worked out afresh in every pass; nothing is kept. Pure.
struct FlowGeometry {
    // Asks child `index` for its size: with no width its ideal size, else its size at that width.
    using Measure = std::function<Size(std::size_t index, std::optional<double> proposedWidth)>;

    // One line of a pass.
    struct Row {
        std::vector<std::size_t> indices{};  // the line's children, in order
        double width = 0;                    // their widths and the spacing between them
        double height = 0;                   // the tallest of them
        bool operator==(const Row&) const = default;
    };

    // The lines of a pass and each child's size as measured for them.
    struct Lines {
        std::vector<Row> rows{};
        std::vector<Size> sizes{};
    };

    // Where one child goes: its top-leading corner and the size proposed to it.
    struct Placement {
        Point origin{};
        Size proposed{};
        bool operator==(const Placement&) const = default;
    };

    double spacing = 0;
    double lineSpacing = 0;

    // Breaks `count` children into lines for `width` in one greedy pass. Each child is measured
    // once, and again with `width` proposed only when its ideal width is wider; a child wider than
    // the line on its own still gets a line.
    [[nodiscard]] Lines lines(std::size_t count, double width, const Measure& measure) const;
    // The wrapped block: its widest line, no wider than a proposed width (none: one line), and
    // its lines' heights with the spacing between them.
    [[nodiscard]] Size sizeThatFits(std::size_t count, std::optional<double> proposedWidth,
                                    const Measure& measure) const;
    [[nodiscard]] Size sizeOf(const Lines& lines, std::optional<double> proposedWidth) const;
    // Every child's place in `bounds`, lines broken for the bounds' width, in child order.
    [[nodiscard]] std::vector<Placement> place(std::size_t count, const Rect& bounds, const Measure& measure) const;
    [[nodiscard]] std::vector<Placement> place(const Lines& lines, const Rect& bounds) const;
};

}  // namespace velmo
