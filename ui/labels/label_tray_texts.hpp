#pragma once
// What the label action trays say and allow, apart from their widgets: the titles, details and
// consequence sentences built from the labels as the model lists them, which button may act, and
// the merge list's height. A label the model no longer lists is no error: its texts fall back to
// fixed words and its thread count counts as 0. Pure functions, for any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/label_overview.hpp"
#include "ui/design/button_look.hpp"

namespace velmo {

struct RenameTrayLook {
    std::string title;
    std::string detail;
    std::string prompt;  // the field's placeholder
    // False for a draft that is blank once trimmed, or the label's own name (letter case counts).
    bool canRename = false;
    bool operator==(const RenameTrayLook&) const = default;
};
[[nodiscard]] RenameTrayLook renameTrayLook(const std::optional<LabelOverview>& label, std::string_view draft);

// The choosing step of a merge: the list shows up to six rows of 36 without scrolling.
struct MergeTargetTrayLook {
    static constexpr double rowHeight = 36;
    static constexpr std::size_t visibleRows = 6;

    std::string title;
    std::string detail;
    double listHeight = 0;
    bool canChoose = false;  // a target is highlighted
    bool operator==(const MergeTargetTrayLook&) const = default;

    [[nodiscard]] static double listHeightFor(std::size_t targets) noexcept;
};
[[nodiscard]] MergeTargetTrayLook mergeTargetTrayLook(const std::optional<LabelOverview>& label, std::size_t targets,
                                                      bool hasHighlight);

// The confirming step of a merge; deleting the label afterwards turns it into a danger tray.
struct MergeConfirmTrayLook {
    std::string title;
    std::string detail;
    std::string deleteAfterText;  // the switch's line and its spoken name
    std::string confirmTitle;
    ControlButtonRole confirmRole = ControlButtonRole::primary;
    bool isDanger = false;
    bool operator==(const MergeConfirmTrayLook&) const = default;
};
[[nodiscard]] MergeConfirmTrayLook mergeConfirmTrayLook(const std::optional<LabelOverview>& label,
                                                        const std::optional<LabelOverview>& target, bool deleteAfter);
// What merging `label` into `target` does, one sentence each: where its threads go, that its
// space follows, and that the target starts counting as inbox in the label's stack.
[[nodiscard]] std::vector<std::string> mergeConsequences(const std::optional<LabelOverview>& label,
                                                         const std::optional<LabelOverview>& target);

struct DeleteLabelTrayTexts {
    std::string title;
    std::string detail;
    std::string confirmTitle;
    bool operator==(const DeleteLabelTrayTexts&) const = default;
};
[[nodiscard]] DeleteLabelTrayTexts deleteLabelTrayTexts(const std::optional<LabelOverview>& label);

}  // namespace velmo
