#include "ui/labels/label_list_menus.hpp"

#include "core/queries/label_check.hpp"
#include "platform/format/number_formatter.hpp"

namespace velmo {

std::string labelDragPayload(std::string_view accountID, std::string_view labelID) {
    std::string payload(labelDragPrefix);
    payload.append(accountID).append("/").append(labelID);
    return payload;
}

std::optional<LabelDragPayload> parseLabelDragPayload(std::string_view text) {
    if (!text.starts_with(labelDragPrefix)) return std::nullopt;
    const std::string_view rest = text.substr(labelDragPrefix.size());
    // One split only: a label id may hold "/" itself. Empty parts are dropped, so "a/" and "/b"
    // leave one part and name nothing.
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view account = rest.substr(0, slash);
    const std::string_view label = rest.substr(slash + 1);
    if (account.empty() || label.empty()) return std::nullopt;
    return LabelDragPayload{std::string(account), std::string(label)};
}

std::string threadCountText(std::int64_t count, const NumberFormatter& integers) {
    if (count == 1) return "1 thread";
    return integers.string(count) + " threads";
}

std::string labelRowAccessibleName(const LabelOverview& label, const NumberFormatter& integers) {
    const LabelStackChoice choice = LabelStackChoice::forInboxStack(label.inboxStack);
    return label.name + ", " + threadCountText(label.threadCount, integers) + ", " + std::string(choice.title());
}

ColorToken stackDotColor(Stack stack) noexcept {
    switch (stack) {
        case Stack::mustSee: return ColorToken::stackMustSee;
        case Stack::fyi: return ColorToken::stackFYI;
        case Stack::low: return ColorToken::stackLow;
    }
    return ColorToken::stackMustSee;
}

std::string checkSummaryText(bool isChecking, std::optional<std::size_t> findingCount) {
    if (isChecking) return "Checking";
    if (!findingCount) return "Check where Gmail labels and Velmo do not line up.";
    if (*findingCount == 0) return std::string(LabelCheck::allClear);
    if (*findingCount == 1) return "One thing to look at";
    return std::to_string(*findingCount) + " things to look at";
}

std::string_view checkButtonTitle(bool hasFindings) noexcept { return hasFindings ? "Check again" : "Check"; }

std::string checkButtonName(bool hasFindings, std::string_view accountName) {
    return "Check the labels of " + std::string(accountName) + (hasFindings ? " again" : "");
}

namespace {

LabelMenuItem labelChoiceItem(const LabelStackChoice& choice) {
    LabelMenuItem item{.command = LabelMenuItem::Command::choose,
                       .title = std::string(choice.title()),
                       .key = std::string(choice.key()),
                       .choice = choice};
    if (const auto stack = choice.inboxStack()) item.dot = stackDotColor(*stack);
    return item;
}

}  // namespace

std::vector<LabelMenuItem> labelContextMenu(const LabelOverview& label) {
    using Command = LabelMenuItem::Command;
    std::vector<LabelMenuItem> items;
    items.push_back({.command = Command::rename, .title = "Rename in Gmail…", .key = "r"});
    items.push_back({.command = Command::merge, .title = "Merge into…", .key = "m"});
    // Gmail deletes a label with threads only by taking it off them: offered for empty ones.
    if (label.threadCount == 0) items.push_back({.command = Command::remove, .title = "Delete in Gmail…"});
    bool divides = true;
    if (!label.hasSpace) {
        items.push_back({.command = Command::makeSpace, .title = "Make a space", .followsDivider = true});
    }
    const LabelStackChoice current = LabelStackChoice::forInboxStack(label.inboxStack);
    for (const LabelStackChoice& choice : LabelStackChoice::all()) {
        LabelMenuItem item = labelChoiceItem(choice);
        item.dot.reset();
        item.isEnabled = choice != current;
        item.followsDivider = divides;
        divides = false;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<LabelMenuItem> labelSortMenu(LabelSort current) {
    std::vector<LabelMenuItem> items;
    for (const auto& [sort, raw] : RawNames<LabelSort>::table) {
        items.push_back({.command = LabelMenuItem::Command::sort,
                         .title = std::string(title(sort)),
                         .isChecked = sort == current,
                         .sort = sort});
    }
    return items;
}

std::vector<LabelMenuItem> labelStackMenu(const LabelStackChoice& current) {
    std::vector<LabelMenuItem> items;
    for (const LabelStackChoice& choice : LabelStackChoice::all()) {
        LabelMenuItem item = labelChoiceItem(choice);
        item.isChecked = choice == current;
        items.push_back(std::move(item));
    }
    return items;
}

std::string sortPickerAccessibleName(LabelSort sort) { return "Sort labels by " + std::string(title(sort)); }

std::string stackPickerAccessibleName(const LabelOverview& label) {
    return "Stack of " + label.name + ": " +
           std::string(LabelStackChoice::forInboxStack(label.inboxStack).title());
}

std::string sortPickerID(std::string_view accountID) { return "sort/" + std::string(accountID); }

std::string stackPickerID(std::string_view accountID, std::string_view labelID) {
    return std::string(accountID) + "/" + std::string(labelID);
}

}  // namespace velmo
