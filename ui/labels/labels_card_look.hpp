#pragma once
// What the Gmail labels card shows, worked out without a toolkit: its size in the space it is
// given, when its host shows it, and the texts, chips and key hints of its rows and footer. The
// views only draw these. Pure functions, for any thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/stack.hpp"
#include "ui/design/color_token.hpp"

namespace velmo {

class GmailLabelsModel;
class NumberFormatter;
struct LabelOverview;

// The stacks in the order views list them, numbered 1, 2, 3 in this order (key hints and keys).
inline constexpr std::array<Stack, 3> stackDisplayOrder{Stack::mustSee, Stack::fyi, Stack::low};

namespace LabelsCardLook {

inline constexpr double kSideMargin = 48;  // the card leaves 24 on each side of the window
inline constexpr double kMaximumWidth = 600;
inline constexpr double kTopPadding = 36;
// The card's height leaves 52 and 16 of the window free.
inline constexpr double kHeightReserve = 52 + 16;
inline constexpr double kRadius = 20;
inline constexpr double kRowRadius = 12;
inline constexpr double kRowMinimumHeight = 64;
inline constexpr double kBackdropOpacity = 0.9;
// How far the window behind the card is blurred, where transparency is not reduced.
inline constexpr double kContentBlur = 18;

inline constexpr std::string_view kTitle = "Your Gmail labels";
inline constexpr std::string_view kExplanation =
    "Gmail filters may put new mail in a label instead of the inbox. Choose the labels that count as inbox here, "
    "and the stack each one fills. Nothing changes in Gmail.";
inline constexpr std::string_view kFailure = "Couldn’t save this. Try again";
inline constexpr std::string_view kSkipsInbox = "Most new mail here skips the inbox";
inline constexpr std::string_view kCountsAsInbox = "Counts as inbox";
inline constexpr std::string_view kHasSpace = "Has a space";
inline constexpr std::string_view kMakeSpace = "Make a space";
inline constexpr std::string_view kChooseHint = "↑ ↓ choose a label";
// The footer's key caps and what assistive technologies hear of them, in this desktop's words.
inline constexpr std::string_view kLaterKey = "Esc";
inline constexpr std::string_view kLaterKeyHint = "Escape";
inline constexpr std::string_view kConfirmKey = "Enter";
inline constexpr std::string_view kConfirmKeyHint = "Enter";

// min(width − 48, 600), and 0 when that is 0 or less.
[[nodiscard]] double width(double available) noexcept;
// The tallest the card may be: the height less 68, never below 0.
[[nodiscard]] double maximumHeight(double available) noexcept;
// Where a card of that height stands from the top: centred in the height with 36 above it.
[[nodiscard]] double top(double cardHeight, double available) noexcept;
// The backdrop's opacity over the window: fully opaque where the desktop asks for less
// transparency.
[[nodiscard]] double backdropOpacity(bool reducesTransparency) noexcept;
// The host's card condition: a review is open, the first run is not running and the settings are
// closed.
[[nodiscard]] bool showsCard(bool isReviewing, bool onboardingIsInactive, bool settingsAreOpen) noexcept;
// "Back" in the first run, "Later" elsewhere.
[[nodiscard]] std::string_view quietTitle(bool isInFirstRun) noexcept;

}  // namespace LabelsCardLook

// One stack chip of a label row.
struct LabelStackChipLook {
    Stack stack = Stack::mustSee;
    std::string title;
    ColorToken dot = ColorToken::stackMustSee;
    bool isOn = false;
    std::optional<std::string> key;  // the stack's number, on the highlighted row only
    std::string accessibleLabel;     // "Counts as inbox, " and the title
    std::string accessibleHint;      // "Key " and the number, on the highlighted row only
    bool operator==(const LabelStackChipLook&) const = default;
};

// The "Make a space" chip of a label without a space.
struct LabelSpaceChipLook {
    bool isOn = false;
    std::optional<std::string> key;  // "S" on the highlighted row only
    std::string accessibleHint;
    bool operator==(const LabelSpaceChipLook&) const = default;
};

// One row of the card: its first line (name, the skipping note, the thread count) and its second
// (the stack chips, then the space chip or the note that the label has a space).
struct GmailLabelRowLook {
    std::string name;
    bool skipsInbox = false;  // proposed for a stack and not counting as inbox yet
    std::string threadCount;  // "1 thread", else the locale's integer and " threads"
    std::string accessibleLine;  // the first line heard as one element
    std::array<LabelStackChipLook, 3> chips{};
    std::optional<LabelSpaceChipLook> spaceChip;  // none: the label has a space
    bool operator==(const GmailLabelRowLook&) const = default;

    // `stack` and `makesSpace` are the label's review choice; `showsKeys` marks the highlighted row.
    [[nodiscard]] static GmailLabelRowLook make(const LabelOverview& label, std::optional<Stack> stack, bool makesSpace,
                                                bool showsKeys, const NumberFormatter& integers);
};

// The whole card as the labels model stands.
struct GmailLabelsCardContent {
    struct Row {
        std::string labelID;
        bool isHighlighted = false;
        GmailLabelRowLook look;
        bool operator==(const Row&) const = default;
    };
    std::optional<std::string> email;  // none: no address line
    std::vector<Row> rows;
    bool showsFailure = false;
    std::string quietTitle;
    std::string primaryTitle;  // "Use these labels" once a label counts or gets a space, else "Skip"
    bool operator==(const GmailLabelsCardContent&) const = default;

    [[nodiscard]] static GmailLabelsCardContent make(const GmailLabelsModel& labels, bool isInFirstRun,
                                                     const NumberFormatter& integers);
};

}  // namespace velmo
