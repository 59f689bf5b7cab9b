/*
 * Chooses the notification card from the recorded answer; the desktop's verdict is looked at only
 * while an offer stands.
 */
#include "core/notifications/notification_prompt.hpp"

namespace velmo {

NotificationPrompt NotificationPrompt::decide(const NotificationAuthorization& authorization,
                                              const NotificationPermission& permission) noexcept {
    using Answer = NotificationPermission::Answer;
    switch (permission.answer) {
        case Answer::notAsked:
        case Answer::accepted:
            return none();
        case Answer::offered:
            return std::holds_alternative<NotificationAuthorization::Undetermined>(authorization.value) ? explain()
                                                                                                       : none();
        case Answer::declinedInApp:
            // The argument to declined picks which settings the card names; once saidWhereToTurnOn
            // is set, both kinds of decline show no card.
            return permission.saidWhereToTurnOn ? none() : declined(false);
        case Answer::declinedInSystem:
            return permission.saidWhereToTurnOn ? none() : declined(true);
    }
    // Reached when the answer matches no case above.
    return none();
}

}  // namespace velmo
