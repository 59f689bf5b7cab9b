/*
 * Works out what the composer's plain values don't store: the user's own part of a body, address
 * matches, the thread an intent points to, the wording of a failed send, and the hashes. Addresses
 * are lowercased on both sides before they are compared. The hashes mirror the defaulted equality:
 * variants put their index first, and optional dates go through one helper. Nothing here changes a
 * value or keeps state between calls.
 */
#include "ui/mailbox/compose_values.hpp"

#include <type_traits>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// Keeps an absent date apart from the epoch: no date stays nullopt, while the epoch gives 0.
std::optional<std::int64_t> composeDateTicks(const std::optional<std::chrono::system_clock::time_point>& date) {
    if (!date) return std::nullopt;
    return date->time_since_epoch().count();
}

}  // namespace

std::string ComposeDraft::ownText() const {
    // Lines end at line feeds only: a "--\r" line is no separator, as the carriage return stays.
    std::string_view rest = body;
    // Start of the line being looked at; the text before it holds no separator.
    std::size_t kept = 0;
    for (;;) {
        // A last line without a line feed is still compared. In "Hi\n--" the second pass starts at
        // 3, finds no line feed and sees "--", so the text is cut to "Hi\n" and trimmed to "Hi".
        const std::size_t end = rest.find('\n', kept);
        const std::string_view line = rest.substr(kept, end == std::string_view::npos ? end : end - kept);
        if (line == "-- " || line == "--") {
            rest = rest.substr(0, kept);
            break;
        }
        if (end == std::string_view::npos) break;
        // After a closing line feed this equals the size, which find and substr accept: the next
        // pass sees an empty line and ends.
        kept = end + 1;
    }
    return std::string(trimWhitespaceAndNewlines(rest));
}

bool ComposeDraft::hasRecipient(std::string_view address) const {
    const std::string wanted = lowercased(address);
    for (const auto* list : {&to, &cc, &bcc}) {
        for (const auto& participant : *list) {
            if (lowercased(participant.email) == wanted) return true;
        }
    }
    return false;
}

std::optional<ThreadID> ComposeIntent::thread() const {
    if (const auto* reply = std::get_if<Reply>(&value)) return reply->thread;
    if (const auto* replyAll = std::get_if<ReplyAll>(&value)) return replyAll->thread;
    if (const auto* forward = std::get_if<Forward>(&value)) return forward->thread;
    return std::nullopt;
}

std::optional<ThreadID> ComposeIntent::source() const {
    // Handled first because thread() leaves this case out; new mail falls through to its nullopt.
    if (const auto* sendAgain = std::get_if<SendAgain>(&value)) return sendAgain->thread;
    return thread();
}

std::string ComposeSender::id() const { return accountID + " " + lowercased(email); }

bool ComposeSender::matches(const std::optional<std::string>& address) const {
    return address && lowercased(*address) == lowercased(email);
}

std::string_view failureSentence(ComposeSendStatus::Reason reason) noexcept {
    switch (reason) {
    case ComposeSendStatus::Reason::refused:
        return "Couldn\u2019t send. The mail server didn\u2019t accept it.";
    case ComposeSendStatus::Reason::unreachable:
        return "Couldn\u2019t send. The mail server couldn\u2019t be reached.";
    case ComposeSendStatus::Reason::attachmentMissing:
        return "Couldn\u2019t send. An attached file is no longer there.";
    }
    // Reached only by a value outside the listed reasons, which gets an empty view.
    return {};
}

}  // namespace velmo

std::size_t std::hash<velmo::ComposeAttachment>::operator()(const velmo::ComposeAttachment& a) const noexcept {
    return velmo::hashFields(a.id, a.filename, a.size);
}

// A field added to the draft must be added here by hand, while the defaulted equality picks it up
// by itself. Without it equal drafts still hash equally, but drafts that differ only there
// collide.
std::size_t std::hash<velmo::ComposeDraft>::operator()(const velmo::ComposeDraft& d) const noexcept {
    return velmo::hashFields(d.id, d.accountID, d.kind, d.thread, d.to, d.cc, d.bcc, d.subject, d.body, d.attachments,
                             d.quotedSender, velmo::composeDateTicks(d.scheduledFor),
                             velmo::composeDateTicks(d.remindAt), d.from, d.asksForReadReceipt);
}

std::size_t std::hash<velmo::ComposeIntent>::operator()(const velmo::ComposeIntent& intent) const noexcept {
    const std::size_t number = intent.value.index();
    return std::visit(
        [number](const auto& found) {
            using T = std::decay_t<decltype(found)>;
            // New mail is the one case without a thread. The other four share the same two fields,
            // so only the index tells a reply (1) from a forward (3) of the same message.
            if constexpr (std::is_same_v<T, velmo::ComposeIntent::New>) {
                return velmo::hashFields(number, found.accountID);
            } else {
                return velmo::hashFields(number, found.thread, found.messageID);
            }
        },
        intent.value);
}

std::size_t std::hash<velmo::ComposeSender>::operator()(const velmo::ComposeSender& s) const noexcept {
    return velmo::hashFields(s.accountID, s.email, s.name, s.isDefault);
}

std::size_t std::hash<velmo::ComposeSendReceipt>::operator()(const velmo::ComposeSendReceipt& r) const noexcept {
    return velmo::hashFields(r.id, r.draftID, r.thread, r.sendsAt.time_since_epoch().count(),
                             velmo::composeDateTicks(r.scheduledFor));
}

std::size_t std::hash<velmo::ComposeSendOutcome>::operator()(const velmo::ComposeSendOutcome& o) const noexcept {
    using O = velmo::ComposeSendOutcome;
    const std::size_t number = o.value.index();
    if (const auto* queued = std::get_if<O::Queued>(&o.value)) return velmo::hashFields(number, queued->receipt);
    if (const auto* blocked = std::get_if<O::Blocked>(&o.value)) return velmo::hashFields(number, blocked->friction);
    return velmo::hashFields(number);
}

std::size_t std::hash<velmo::ComposeSendPhase>::operator()(const velmo::ComposeSendPhase& phase) const noexcept {
    using P = velmo::ComposeSendPhase;
    const std::size_t number = phase.value.index();
    if (const auto* scheduled = std::get_if<P::Scheduled>(&phase.value)) {
        return velmo::hashFields(number, scheduled->sendsAt.time_since_epoch().count());
    }
    if (const auto* failed = std::get_if<P::Failed>(&phase.value)) return velmo::hashFields(number, failed->reason);
    return velmo::hashFields(number);
}

std::size_t std::hash<velmo::ComposeSendStatus>::operator()(const velmo::ComposeSendStatus& s) const noexcept {
    return velmo::hashFields(s.id, s.draftID, s.accountID, s.thread, s.subject, s.phase,
                             velmo::composeDateTicks(s.scheduledFor), s.recipients, s.isReadReceipt);
}

std::size_t std::hash<velmo::ThreadFollowUp>::operator()(const velmo::ThreadFollowUp& f) const noexcept {
    return velmo::hashFields(f.thread, f.sentAt.time_since_epoch().count(), f.remindAt.time_since_epoch().count(),
                             f.hasFired);
}
