/*
 * Breaks measured children into rows, then turns those rows into a block size and into placements.
 * lines() does all the measuring. sizeOf() and the second place() work from its result alone, so a
 * caller that keeps a Lines can get both without asking the children again.
 */
#include "ui/trays/flow_geometry.hpp"

#include <algorithm>
#include <limits>

namespace velmo {

FlowGeometry::Lines FlowGeometry::lines(std::size_t count, double width, const Measure& measure) const {
    Lines result;
    result.sizes.reserve(count);
    std::optional<Row> current;
    for (std::size_t index = 0; index < count; ++index) {
        Size size = measure(index, std::nullopt);
        // The second answer may be taller as well as narrower, and it replaces the first for the
        // row as well as in sizes.
        if (size.width > width) size = measure(index, width);
        result.sizes.push_back(size);
        // The gap counts only when the child joins a row. With spacing 8, widths 40 and 52 need
        // 100: they share a line of 100 and split at 99.
        if (current && current->width + spacing + size.width > width) {
            result.rows.push_back(std::move(*current));
            // A moved-from optional still holds a value, so without the reset the test below would
            // not start a new row.
            current.reset();
        }
        if (!current) {
            current = Row{{index}, size.width, size.height};
            continue;
        }
        current->indices.push_back(index);
        current->width += spacing + size.width;
        current->height = std::max(current->height, size.height);
    }
    if (current) result.rows.push_back(std::move(*current));
    return result;
}

Size FlowGeometry::sizeOf(const Lines& lines, std::optional<double> proposedWidth) const {
    Size size;
    for (const auto& row : lines.rows) {
        size.width = std::max(size.width, row.width);
        size.height += row.height;
    }
    // The subtraction is unsigned, so without the check zero rows would wrap round to a huge count
    // of gaps.
    if (!lines.rows.empty()) size.height += lineSpacing * double(lines.rows.size() - 1);
    if (proposedWidth) size.width = std::min(std::max(size.width, 0.0), *proposedWidth);
    return size;
}

Size FlowGeometry::sizeThatFits(std::size_t count, std::optional<double> proposedWidth, const Measure& measure) const {
    const double width = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    return sizeOf(lines(count, width, measure), proposedWidth);
}

std::vector<FlowGeometry::Placement> FlowGeometry::place(std::size_t count, const Rect& bounds,
                                                         const Measure& measure) const {
    return place(lines(count, bounds.size.width, measure), bounds);
}

std::vector<FlowGeometry::Placement> FlowGeometry::place(const Lines& lines, const Rect& bounds) const {
    std::vector<Placement> placements(lines.sizes.size());
    double top = bounds.origin.y;
    for (const auto& row : lines.rows) {
        double x = bounds.origin.x;
        for (const auto index : row.indices) {
            const Size size = lines.sizes[index];
            placements[index] = {{x, top + (row.height - size.height) / 2},
                                 {std::min(bounds.size.width, size.width), size.height}};
            // Advances by the measured width, as lines() did when it summed the row.
            x += size.width + spacing;
        }
        top += row.height + lineSpacing;
    }
    return placements;
}

}  // namespace velmo
