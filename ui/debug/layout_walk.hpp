#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {

// The "walk" step of a scripted run as values: what it decides about each drawn widget and the
// lines it writes. The widget walk itself is app/debug/layout_walk.hpp's.

inline constexpr std::string_view kLayoutReportFile = "velmo-layout.txt";

// A drawn edge may miss its parent's by rounding: half a point is not a fault.
inline constexpr double kLayoutTolerance = 0.5;

// What the walk measured of one text (a label, or the text of a text view), in points.
struct TextMeasure {
    Size allocated{};
    // The allocated width left once every clipping ancestor below the nearest scrolling one, and
    // the window, have cut it.
    double visibleWidth = 0;
    // The text's width on one line (for a label, its natural width).
    double naturalWidth = 0;
    // The height the text needs at its allocated width; 0 where it was not measured.
    double heightForWidth = 0;
    // The toolkit drew an ellipsis in place of some of the text.
    bool ellipsized = false;
    // The design cuts this text with an ellipsis here.
    bool ellipsisAsked = false;
    bool wraps = false;
    // A wrapped line starts inside a word ("Listen-" over "ing").
    bool splitsWord = false;
    // The width its parent leaves empty beside it (spacers standing wider than they must), which
    // it could have taken before cutting its text.
    double roomBeside = 0;

    bool operator==(const TextMeasure&) const = default;
};

enum class LayoutFault {
    ellipsized,     // an ellipsis the design does not ask for
    ellipsizedWithRoom,  // an ellipsis the design asks for, drawn while the room it lacks stands empty beside it
    cut,            // text drawn past its own allocation, or cut by an ancestor or the window
    wordSplit,      // a word broken over two lines
    heightCut,      // wrapped lines that need more height than they were given
    outsideParent,  // a child drawn outside its parent's allocation
};

template <>
struct RawNames<LayoutFault> {
    static constexpr std::pair<LayoutFault, std::string_view> table[] = {
        {LayoutFault::ellipsized, "ellipsized"},
        {LayoutFault::ellipsizedWithRoom, "ellipsized with room beside it"},
        {LayoutFault::cut, "cut"},
        {LayoutFault::wordSplit, "word split"},
        {LayoutFault::heightCut, "lines cut"},
        {LayoutFault::outsideParent, "outside its parent"},
    };
};

// The fault of a text, the first that applies in the order of the enum; none for a text drawn whole.
[[nodiscard]] std::optional<LayoutFault> textFault(const TextMeasure& text) noexcept;

// Whether `child` reaches outside `parent` (both in one coordinate space) by more than the tolerance.
[[nodiscard]] bool liesOutside(const Rect& child, const Rect& parent) noexcept;

// The part of `rect` inside `clip`; an empty size where they do not meet.
[[nodiscard]] Rect intersection(const Rect& rect, const Rect& clip) noexcept;

// One finding of a walk, named as a person reading the report finds the widget: the name its
// nearest labelled ancestor (or itself) gives, its text, and its widget path.
struct LayoutFinding {
    LayoutFault fault = LayoutFault::cut;
    std::string name;
    std::string text;
    std::string path;
    // For outsideParent, the child's and the parent's bounds in their window; for a text, the
    // width or height it was drawn at and the one it needed.
    Rect bounds{};
    Rect parent{};
    double drawn = 0;
    double needed = 0;

    bool operator==(const LayoutFinding&) const = default;
};

// "composer 488: ellipsized "Send later" drawn 80 of 120 in velmo::ComposerCard > GtkBox > GtkLabel"
// or "... outside its parent named "Send" at 470,12 40x20 of 0,0 488x44 in ...", the view being the
// walk step's argument and the width the walked window's. Texts are cut to 60 characters and kept
// on one line.
[[nodiscard]] std::string layoutFindingLine(std::string_view view, double windowWidth, const LayoutFinding& finding);

}  // namespace velmo
