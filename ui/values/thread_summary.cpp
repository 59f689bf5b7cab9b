/*
 * Converts between mail addresses and the participants shown, derives short names and stack
 * titles, and hashes the thread values for unordered containers.
 */
#include "ui/values/thread_summary.hpp"

#include "core/store/mail_address.hpp"
#include "platform/hash/hash_fields.hpp"
#include "ui/values/detail/split_segments.hpp"

namespace velmo {

Participant Participant::from(const MailAddress& address) {
    return Participant{.name = address.name.value_or(""), .email = address.email};
}

// The reverse of from: an empty name becomes an absent one, so an address whose name was present
// but empty comes back without a name.
MailAddress Participant::mailAddress() const {
    return MailAddress{.name = name.empty() ? std::nullopt : std::optional<std::string>(name), .email = email};
}

// "Ann Lee" gives "Ann"; a name that is empty or only spaces falls back to the part before the
// '@', and an email without such a part is returned whole.
std::string Participant::shortName() const {
    if (const auto word = detail::firstSegment(name, ' ')) return std::string(*word);
    if (const auto local = detail::firstSegment(email, '@')) return std::string(*local);
    return email;
}

std::string_view title(StackKind stack) noexcept {
    switch (stack) {
    case StackKind::mustSee:
        return "Must see";
    case StackKind::fyi:
        return "FYI";
    case StackKind::low:
        return "Low priority";
    }
    return {};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadID>::operator()(const velmo::ThreadID& id) const noexcept {
    return velmo::hashFields(id.accountID, id.threadID);
}

std::size_t std::hash<velmo::Participant>::operator()(const velmo::Participant& participant) const noexcept {
    return velmo::hashFields(participant.name, participant.email);
}

std::size_t std::hash<velmo::ThreadSummary>::operator()(const velmo::ThreadSummary& s) const noexcept {
    std::optional<std::int64_t> snoozedUntil;
    // Kept optional, so a thread that is not snoozed differs from one snoozed until the clock's
    // epoch.
    if (s.snoozedUntil) snoozedUntil = s.snoozedUntil->time_since_epoch().count();
    // Equal summaries must hash alike, so a field may stand here only if equality compares it as
    // well.
    return velmo::hashFields(s.id, s.subject, s.snippet, s.participants, s.includesMe, s.isLastFromMe,
                             s.lastDate.time_since_epoch().count(), s.messageCount, s.isUnread,
                             velmo::rawValue(s.stack), s.hasAttachment, s.spaceIDs, snoozedUntil, s.localState,
                             s.canUnsubscribe, s.match, s.loginCode);
}
