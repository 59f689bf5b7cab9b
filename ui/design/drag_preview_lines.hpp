#pragma once
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class Locale;

// The two lines of the card that follows the pointer while threads or files are dragged: what
// is dragged and, for more than one item, how many.
struct DragPreviewLines {
    std::string title;
    std::optional<std::string> count;

    static constexpr double maximumWidth = 240;

    // The subject, "No subject" for an empty one (a subject of spaces stays as it is); from two
    // threads on, the count in the locale's digits and grouping and the untranslated " threads".
    [[nodiscard]] static DragPreviewLines threads(const std::string& subject, long long count, const Locale& locale);
    // The first name (empty without names); from two names on, their number and " files".
    [[nodiscard]] static DragPreviewLines files(const std::vector<std::string>& names, const Locale& locale);

    bool operator==(const DragPreviewLines&) const = default;
};

}  // namespace velmo
