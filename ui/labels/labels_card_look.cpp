/*
 * Turns the space a card is given and the state of the labels model into plain values for a view
 * to draw. The sizing functions work on their arguments alone. The content's make reads the model,
 * asks it for the choice on each label under review and passes that to the row's make, which
 * builds the texts and chips. Nothing is kept between calls, so a later change in the model shows
 * only in content made after it.
 */
#include "ui/labels/labels_card_look.hpp"

#include <algorithm>

#include "core/queries/label_overview.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/label_list_menus.hpp"
#include "ui/labels/label_stack_choice.hpp"

namespace velmo {

namespace LabelsCardLook {

double width(double available) noexcept {
    const double fitted = std::min(available - kSideMargin, kMaximumWidth);
    return fitted > 0 ? fitted : 0;
}

double maximumHeight(double available) noexcept { return std::max(available - kHeightReserve, 0.0); }

// A card of 400 in 636 leaves 200 after the padding; 100 of it goes above, so the top is 136 and
// 100 stays free below.
double top(double cardHeight, double available) noexcept {
    // The card and the padding above it are centred together; a card taller than the room left
    // keeps its padding and runs off the bottom rather than over the top.
    return std::max((available - cardHeight - kTopPadding) / 2, 0.0) + kTopPadding;
}

double backdropOpacity(bool reducesTransparency) noexcept { return reducesTransparency ? 1.0 : kBackdropOpacity; }

bool showsCard(bool isReviewing, bool onboardingIsInactive, bool settingsAreOpen) noexcept {
    return isReviewing && onboardingIsInactive && !settingsAreOpen;
}

std::string_view quietTitle(bool isInFirstRun) noexcept { return isInFirstRun ? "Back" : "Later"; }

}  // namespace LabelsCardLook

GmailLabelRowLook GmailLabelRowLook::make(const LabelOverview& label, std::optional<Stack> stack, bool makesSpace,
                                          bool showsKeys, const NumberFormatter& integers) {
    GmailLabelRowLook look;
    look.name = label.name;
    // Read from the label's own stacks, not from `stack`: picking a stack in the review leaves the
    // note standing.
    look.skipsInbox = label.proposedStack.has_value() && !label.inboxStack.has_value();
    look.threadCount = threadCountText(label.threadCount, integers);
    look.accessibleLine = label.name;
    if (look.skipsInbox) look.accessibleLine.append(", ").append(LabelsCardLook::kSkipsInbox);
    look.accessibleLine.append(", ").append(look.threadCount);
    // The index is both the chip's place and, plus one, its key, so reordering stackDisplayOrder
    // renumbers the keys too.
    for (std::size_t index = 0; index < stackDisplayOrder.size(); ++index) {
        const Stack each = stackDisplayOrder[index];
        const std::string number = std::to_string(index + 1);
        LabelStackChipLook& chip = look.chips[index];
        chip.stack = each;
        chip.title = std::string(LabelStackChoice::stack(each).title());
        chip.dot = stackDotColor(each);
        // An empty `stack` equals no stack, which leaves all three chips off.
        chip.isOn = stack == each;
        if (showsKeys) chip.key = number;
        chip.accessibleLabel = std::string(LabelsCardLook::kCountsAsInbox) + ", " + chip.title;
        chip.accessibleHint = showsKeys ? "Key " + number : std::string();
    }
    // For a label that has a space the chip stays empty and `makesSpace` is ignored.
    if (!label.hasSpace) {
        look.spaceChip = LabelSpaceChipLook{.isOn = makesSpace,
                                            .key = showsKeys ? std::optional<std::string>("S") : std::nullopt,
                                            .accessibleHint = showsKeys ? "Key S" : std::string()};
    }
    return look;
}

GmailLabelsCardContent GmailLabelsCardContent::make(const GmailLabelsModel& labels, bool isInFirstRun,
                                                    const NumberFormatter& integers) {
    GmailLabelsCardContent content;
    content.email = labels.reviewEmail.get();
    const std::optional<std::string>& highlighted = labels.highlighted.get();
    for (const LabelOverview& label : labels.reviewLabels()) {
        const GmailLabelsModel::Choice choice = labels.choice(label);
        // With no highlight this is false for every row. The same value is passed on as
        // `showsKeys`, so key hints cannot appear on another row.
        const bool isHighlighted = highlighted == label.labelID;
        content.rows.push_back(Row{.labelID = label.labelID,
                                   .isHighlighted = isHighlighted,
                                   .look = GmailLabelRowLook::make(label, choice.stack, choice.makesSpace, isHighlighted,
                                                                   integers)});
    }
    content.showsFailure = labels.failedToSave.get();
    content.quietTitle = std::string(LabelsCardLook::quietTitle(isInFirstRun));
    content.primaryTitle = labels.reviewConfirmTitle();
    return content;
}

}  // namespace velmo
