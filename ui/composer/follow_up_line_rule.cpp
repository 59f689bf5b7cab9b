/*
 * Turns a thread's reminder into the texts of its follow-up line and passes the line's two actions
 * on to the composer model. It keeps no state, so the content has to be asked for again after the
 * model changes.
 */
#include "ui/composer/follow_up_line_rule.hpp"

#include "ui/composer/composer_model.hpp"

namespace velmo::FollowUpLineRule {

std::optional<FollowUpLineContent> content(const std::optional<ThreadID>& thread, const ComposerModel& composer) {
    if (!thread) return std::nullopt;
    const auto followUp = composer.followUp(*thread);
    if (!followUp) return std::nullopt;
    // The sentence comes from the model either way; hasFired picks only the button words. Those
    // are views of constants, so they stay valid after this call.
    if (followUp->hasFired) return FollowUpLineContent{composer.followUpLine(*followUp), remindAgain, done, doneWithReminder};
    return FollowUpLineContent{composer.followUpLine(*followUp), change, remove, removeReminder};
}

void openReminder(ComposerModel& composer, const ThreadID& thread) { composer.openThreadReminder(thread); }

void dropReminder(ComposerModel& composer, const ThreadID& thread) { composer.setFollowUp(thread, std::nullopt); }

}  // namespace velmo::FollowUpLineRule
