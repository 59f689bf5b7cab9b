#pragma once
// What the settings' label list says and offers, apart from its widgets: the drag payload of a row,
// the thread count, the row's spoken name, the check line's summary, and the items of the row's
// context menu and of the sort and stack pickers. Pure functions, for any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/queries/label_overview.hpp"
#include "core/store/stack.hpp"
#include "ui/design/color_token.hpp"
#include "ui/labels/label_sort.hpp"
#include "ui/labels/label_stack_choice.hpp"

namespace velmo {

class NumberFormatter;

// The plain text a label row offers when dragged: "velmo-label/" + account id + "/" + label id.
inline constexpr std::string_view labelDragPrefix = "velmo-label/";
[[nodiscard]] std::string labelDragPayload(std::string_view accountID, std::string_view labelID);

struct LabelDragPayload {
    std::string accountID;
    std::string labelID;  // may hold "/" itself
    bool operator==(const LabelDragPayload&) const = default;
};
// The account and label a payload names; none for any text not of that form (no prefix, an
// empty account or label).
[[nodiscard]] std::optional<LabelDragPayload> parseLabelDragPayload(std::string_view text);

// "1 thread"; otherwise the count in the formatter's locale (its grouping) + " threads".
[[nodiscard]] std::string threadCountText(std::int64_t count, const NumberFormatter& integers);

// What assistive technologies hear for a row: name, thread count and current stack choice
// ("Receipts, 12 threads, Not in inbox").
[[nodiscard]] std::string labelRowAccessibleName(const LabelOverview& label, const NumberFormatter& integers);

// The colour of a stack's dot.
[[nodiscard]] ColorToken stackDotColor(Stack stack) noexcept;

// The check line's summary: while checking "Checking"; unchecked (no findings) the invitation;
// none found the all-clear text; then "One thing to look at" or the count + " things to look at".
[[nodiscard]] std::string checkSummaryText(bool isChecking, std::optional<std::size_t> findingCount);
// "Check" before the first check, "Check again" after one.
[[nodiscard]] std::string_view checkButtonTitle(bool hasFindings) noexcept;
// What a screen reader hears for that button of the account with that address: "Check the labels
// of ann@example.com", with " again" after a check.
[[nodiscard]] std::string checkButtonName(bool hasFindings, std::string_view accountName);

// One entry of a pop-up or context menu. `key` is the single key shown beside the title (no
// modifier); `isChecked` none: the item is not checkable.
struct LabelMenuItem {
    enum class Command { rename, merge, remove, makeSpace, choose, sort };

    Command command = Command::rename;
    std::string title;
    std::optional<std::string> key{};
    bool isEnabled = true;
    std::optional<bool> isChecked{};
    bool followsDivider = false;
    std::optional<LabelStackChoice> choice{};  // for `choose`
    std::optional<LabelSort> sort{};           // for `sort`
    std::optional<ColorToken> dot{};           // the stack's dot in front of the title

    bool operator==(const LabelMenuItem&) const = default;
};

// A row's context menu: "Rename in Gmail…" (r), "Merge into…" (m), "Delete in Gmail…" only for a
// label without threads, "Make a space" only for a label without a space, then every stack choice
// with its key, the label's current one disabled.
[[nodiscard]] std::vector<LabelMenuItem> labelContextMenu(const LabelOverview& label);
// The sort picker's menu: every sort by name, the current one ticked.
[[nodiscard]] std::vector<LabelMenuItem> labelSortMenu(LabelSort current);
// The stack picker's menu: every stack choice with its key and dot, the current one ticked.
[[nodiscard]] std::vector<LabelMenuItem> labelStackMenu(const LabelStackChoice& current);

// The pickers' spoken names: "Sort labels by " + the sort's name; "Stack of " + name + ": " + the
// choice's title.
[[nodiscard]] std::string sortPickerAccessibleName(LabelSort sort);
[[nodiscard]] std::string stackPickerAccessibleName(const LabelOverview& label);

// The pop-up button ids: the sort picker's is keyed by account, so that each account's list opens
// its own menu ("sort/" + account id); a stack picker's is account id + "/" + label id.
[[nodiscard]] std::string sortPickerID(std::string_view accountID);
[[nodiscard]] std::string stackPickerID(std::string_view accountID, std::string_view labelID);

}  // namespace velmo
