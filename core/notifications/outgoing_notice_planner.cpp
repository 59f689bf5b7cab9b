/*
 * Compares what the desktop shows with what still holds and lists the operations that bring the
 * two in step. The plan function first picks withdrawals from the delivered identifiers, then
 * sends the notices through their kind's switch and on to post, which joins identifier, target and
 * wording into one value. Nothing is kept between calls and nothing is carried out here: the
 * caller has to apply the list in its order.
 */
#include "core/notifications/outgoing_notice_planner.hpp"

#include <variant>

#include "core/notifications/notification_identifier.hpp"
#include "core/notifications/notification_wording.hpp"

namespace velmo::OutgoingNoticePlanner {

namespace {

// The identifiers this planner may withdraw: a delivered "sent/" notice stays until the user
// dismisses it, and every other prefix belongs to another producer.
bool outgoingWithdrawable(const std::string& identifier) {
    // With "sent/a", "sendfailed/b" and "followup/x/t" delivered and only "sendfailed/b" standing,
    // just "followup/x/t" is withdrawn: the first fails this test, the second still holds.
    return identifier.starts_with(NotificationIdentifier::sendFailedPrefix) ||
           identifier.starts_with(NotificationIdentifier::followUpPrefix);
}

bool outgoingNoticeSwitchedOn(const OutgoingNotice& notice, const NotificationSettings& settings) {
    if (std::holds_alternative<OutgoingNotice::ScheduledSent>(notice.value)) return settings.notifiesScheduledSend;
    if (std::holds_alternative<OutgoingNotice::SendFailed>(notice.value)) return settings.notifiesSendFailure;
    // Reached by NoReply as the one kind left, so a kind added to the variant would fall under the
    // follow-up switch without a compile error.
    return settings.notifiesFollowUp;
}

struct OutgoingPostParts {
    NotificationTarget target;
    NotificationText text;
};

// The target carries what a later click or button needs: the action id to retry a failed send, the
// thread to open or to be reminded of again.
OutgoingPostParts outgoingPostParts(const OutgoingNotice& notice, bool showsContent, const Calendar& calendar) {
    using Target = NotificationTarget;
    if (const auto* sent = std::get_if<OutgoingNotice::ScheduledSent>(&notice.value)) {
        return {Target{Target::Sent{.thread = sent->thread}},
                NotificationWording::scheduledSentText(sent->to, sent->subject, sent->lateAt, calendar, showsContent)};
    }
    if (const auto* failed = std::get_if<OutgoingNotice::SendFailed>(&notice.value)) {
        return {Target{Target::SendFailure{.actionID = failed->actionID, .thread = failed->thread}},
                NotificationWording::sendFailureText(failed->to, failed->subject, showsContent)};
    }
    const auto& noReply = std::get<OutgoingNotice::NoReply>(notice.value);
    return {Target{Target::FollowUp{.ref = noReply.thread}},
            NotificationWording::noReplyText(noReply.to, noReply.subject, showsContent)};
}

}  // namespace

std::vector<NotificationOperation> plan(const Input& input) {
    std::vector<NotificationOperation> operations;
    // A set iterates in byte order, which for UTF-8 is the order of code points.
    for (const std::string& identifier : input.delivered) {
        if (outgoingWithdrawable(identifier) && !input.standing.contains(identifier)) {
            operations.push_back({NotificationOperation::Withdraw{identifier}});
        }
    }
    // The withdrawals collected so far are returned even here, so an outdated notice leaves the
    // desktop after the user has switched notifications off.
    if (!input.settings.isEnabled ||
        !std::holds_alternative<NotificationAuthorization::Authorized>(input.authorization.value)) {
        return operations;
    }
    for (const OutgoingNotice& notice : input.notices) {
        if (outgoingNoticeSwitchedOn(notice, input.settings)) {
            operations.push_back({NotificationOperation::Post{post(notice, input.settings, input.calendar)}});
        }
    }
    return operations;
}

NotificationPost post(const OutgoingNotice& notice, const NotificationSettings& settings, const Calendar& calendar) {
    // Hiding content changes the wording only; identifier and target still carry the action id and
    // the thread.
    OutgoingPostParts parts = outgoingPostParts(notice, settings.showsContent, calendar);
    return NotificationPost{.identifier = notice.identifier(),
                            .groupID = std::string(NotificationIdentifier::outgoingGroup),
                            .title = std::move(parts.text.title),
                            .subtitle = std::move(parts.text.subtitle),
                            .body = std::move(parts.text.body),
                            .target = std::move(parts.target),
                            .presentation = NotificationPost::Presentation::alert,
                            .playsSound = settings.playsSound,
                            .loginSecret = std::nullopt};
}

}  // namespace velmo::OutgoingNoticePlanner
