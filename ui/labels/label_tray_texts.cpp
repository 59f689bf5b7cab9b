/*
 * Builds the texts and button states of the rename, merge and delete trays from labels that may be
 * absent. Label names pass through labelNameOr, which puts a fixed phrase in place of a missing
 * one. For a merge, mergeTargetTrayLook serves the choosing step, and mergeConfirmTrayLook joins
 * the sentences from mergeConsequences into the detail of the confirming step.
 */
#include "ui/labels/label_tray_texts.hpp"

#include <algorithm>

#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/labels/label_stack_choice.hpp"

namespace velmo {
namespace {

// The caller supplies the fallback because it depends on the place in the sentence: "the other
// label" in the middle, "The other label" at the start.
std::string labelNameOr(const std::optional<LabelOverview>& label, std::string_view fallback) {
    return label ? label->name : std::string(fallback);
}

}  // namespace

RenameTrayLook renameTrayLook(const std::optional<LabelOverview>& label, std::string_view draft) {
    // Trimming comes before both checks, so "  Receipts\n" counts as the own name of Receipts.
    // Without a label there is no own name, and any draft that is not blank can be applied.
    const std::string_view trimmed = trimWhitespaceAndNewlines(draft);
    // Canonically equal texts are one name to the model, which closes the tray on them; letter
    // case still counts, since Gmail shows it.
    const bool isOwnName = label && composed(trimmed) == composed(label->name);
    const bool hasSpace = label && label->hasSpace;
    return {
        .title = "Rename " + labelNameOr(label, "label") + " in Gmail",
        .detail = hasSpace ? "Gmail and your other devices show the new name. The space follows it."
                           : "Gmail and your other devices show the new name.",
        .prompt = labelNameOr(label, "Name"),
        .canRename = !trimmed.empty() && !isOwnName,
    };
}

double MergeTargetTrayLook::listHeightFor(std::size_t targets) noexcept {
    // Five targets give 5 * 36 = 180, while seven are capped at six rows, 216; none gives 0.
    return rowHeight * static_cast<double>(std::min(targets, visibleRows));
}

MergeTargetTrayLook mergeTargetTrayLook(const std::optional<LabelOverview>& label, std::size_t targets,
                                        bool hasHighlight) {
    return {
        .title = "Merge " + labelNameOr(label, "this label") + " into",
        .detail = "Choose the label that takes its threads.",
        .listHeight = MergeTargetTrayLook::listHeightFor(targets),
        .canChoose = hasHighlight,
    };
}

std::vector<std::string> mergeConsequences(const std::optional<LabelOverview>& label,
                                           const std::optional<LabelOverview>& target) {
    const std::string targetName = labelNameOr(target, "the other label");
    // A missing label takes the same branch as one with 0 threads, whose wording claims no number.
    const std::int64_t threads = label ? label->threadCount : 0;
    std::vector<std::string> sentences;
    if (threads == 1) {
        sentences.push_back("Its thread gets " + targetName + " in Gmail.");
    } else if (threads > 1) {
        sentences.push_back("Its " + std::to_string(threads) + " threads get " + targetName + " in Gmail.");
    } else {
        sentences.push_back("Any threads it has in Gmail get " + targetName + ".");
    }
    if (label && label->hasSpace) sentences.push_back("Its space follows.");
    // The inbox sentence needs a label with a stack and a target without one. If the target
    // already has a stack, even a different one, nothing is said.
    if (label && label->inboxStack && !(target && target->inboxStack)) {
        sentences.push_back(labelNameOr(target, "The other label") + " then counts as inbox, " +
                            std::string(LabelStackChoice::stack(*label->inboxStack).title()) + ".");
    }
    return sentences;
}

MergeConfirmTrayLook mergeConfirmTrayLook(const std::optional<LabelOverview>& label,
                                          const std::optional<LabelOverview>& target, bool deleteAfter) {
    const std::string name = labelNameOr(label, "this label");
    std::string detail;
    for (const std::string& sentence : mergeConsequences(label, target)) {
        // The space goes in front of each sentence after the first, so none trails. At least one
        // sentence always comes back, which keeps the detail from being empty.
        if (!detail.empty()) detail += ' ';
        detail += sentence;
    }
    // The flag changes the button's title and role and isDanger; the question and the detail stay
    // the same.
    return {
        .title = "Merge " + name + " into " + labelNameOr(target, "the other label") + "?",
        .detail = std::move(detail),
        .deleteAfterText = "Delete " + name + " in Gmail afterwards",
        .confirmTitle = deleteAfter ? "Merge and delete" : "Merge",
        .confirmRole = deleteAfter ? ControlButtonRole::danger : ControlButtonRole::primary,
        .isDanger = deleteAfter,
    };
}

// The detail says the label holds no mail without looking at threadCount, so that must be settled
// before this tray is shown.
DeleteLabelTrayTexts deleteLabelTrayTexts(const std::optional<LabelOverview>& label) {
    return {
        .title = "Delete " + labelNameOr(label, "this label") + " in Gmail?",
        .detail = "It holds no mail. The label leaves Gmail and every device, after ten seconds in which you can undo.",
        .confirmTitle = "Delete label",
    };
}

}  // namespace velmo
