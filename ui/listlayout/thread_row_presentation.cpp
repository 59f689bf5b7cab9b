/*
 * Turns a thread summary into the texts, flags and highlight ranges that one list row shows, and
 * works out where they go. The constructor settles nearly everything once, including the fallbacks
 * for missing data, and the accessibility label is then put together from those stored fields.
 * Only the login code chip takes the current time again, because it can expire while the row stays
 * on screen. The geometry is separate: it depends on size, density and time width, not on the
 * thread.
 */
#include "ui/listlayout/thread_row_presentation.hpp"

#include <algorithm>

#include "ui/listlayout/login_code_wording.hpp"

namespace velmo {

// A lone participant gets the full display name. From two on, the first two appear by short name
// in the order given and the rest become a number: five participants end in " +3".
std::string senderLine(const std::vector<Participant>& participants) {
    switch (participants.size()) {
    case 0:
        return "Unknown sender";
    case 1:
        return participants.front().displayName();
    default:
        break;
    }
    std::string line = participants[0].shortName() + ", " + participants[1].shortName();
    if (participants.size() > 2) line += " +" + std::to_string(participants.size() - 2);
    return line;
}

namespace {

// A non-empty search excerpt wins over everything, even the "You: " prefix, because it shows why
// the thread matched. An empty excerpt falls through to the ordinary snippet.
std::string rowSnippetOf(const ThreadSummary& thread) {
    if (thread.match && thread.match->excerpt && !thread.match->excerpt->empty()) return *thread.match->excerpt;
    if (thread.isLastFromMe) return "You: " + thread.snippet;
    return thread.snippet;
}

// Where a search result lives; the inbox says nothing, and a draft says "Draft" at its trailing
// edge instead.
std::optional<std::string> locationOf(const ThreadSummary& thread) {
    if (!thread.match || thread.match->location == ThreadLocation::drafts) return std::nullopt;
    if (const auto text = label(thread.match->location)) return std::string(*text);
    return std::nullopt;
}

// The separator depends on the text so far, not on the position, so empty parts at the front leave
// no stray comma. An empty part further on still adds one: "A", "" and "B" give "A, , B".
std::string joinedRowParts(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

}  // namespace

ThreadRowPresentation::ThreadRowPresentation(const ThreadSummary& thread,
                                             const std::map<std::string, std::string>& spaceNames,
                                             const RowTimeFormatter& time,
                                             const std::optional<std::string>& currentSpace,
                                             const std::map<std::string, std::string>& accountLabels,
                                             const std::vector<std::string>& terms)
    : sender(senderLine(thread.participants)),
      includesMe(thread.includesMe),
      subject(thread.subject.empty() ? "No subject" : thread.subject),
      snippet(rowSnippetOf(thread)),
      isUnread(thread.isUnread),
      hasAttachment(thread.hasAttachment),
      isSnoozed(thread.snoozedUntil.has_value()),
      location(locationOf(thread)) {
    // Left unset for a single message, so the row shows no count and the label speaks none.
    if (thread.messageCount >= 2) messageCount = thread.messageCount;

    // The sync state is considered before snoozing: a pending thread shows "Syncing" and is muted
    // even when it is not snoozed. The wake time appears only once the thread is synced.
    switch (thread.localState) {
    case ThreadLocalState::pending:
        trailing = Trailing::status("Syncing");
        isMuted = true;
        break;
    case ThreadLocalState::failed:
        trailing = Trailing::failure("Not synced");
        isMuted = isSnoozed;
        break;
    case ThreadLocalState::synced:
        trailing = thread.snoozedUntil ? Trailing::status("Until " + time.wakeString(*thread.snoozedUntil))
                                       : Trailing::time(time.string(thread.lastDate));
        isMuted = isSnoozed;
        break;
    }
    // Runs after the switch on purpose: for a scheduled or draft match it replaces whatever
    // trailing text was chosen there, while `isMuted` keeps its value.
    if (thread.match && thread.match->location == ThreadLocation::scheduled) {
        trailing = Trailing::status(time.wakeString(thread.lastDate));
    } else if (thread.match && thread.match->location == ThreadLocation::drafts) {
        trailing = Trailing::status("Draft");
    }

    std::vector<std::string> candidates;
    // An id without a known name is skipped altogether. The current space stays in
    // `allSpaceNames`, which the accessibility label reads, but gets no chip. With no current
    // space the comparison is true for every id, so each known name is a candidate.
    for (const auto& id : thread.spaceIDs) {
        const auto name = spaceNames.find(id);
        if (name == spaceNames.end()) continue;
        allSpaceNames.push_back(name->second);
        if (id != currentSpace) candidates.push_back(name->second);
    }
    // At most two chips are shown. Two candidates give two chips and nothing hidden; five give two
    // chips and a hidden count of 3. The size check also guarantees that `begin() + 2` is valid.
    if (candidates.size() < 3) {
        spaceChips = std::move(candidates);
    } else {
        hiddenSpaceCount = static_cast<int>(candidates.size()) - 2;
        spaceChips.assign(candidates.begin(), candidates.begin() + 2);
    }

    if (const auto label = accountLabels.find(thread.id.accountID); label != accountLabels.end()) {
        account = label->second;
    }

    // The ranges are computed on the strings as displayed, so a snippet's "You: " prefix is
    // already counted in its offsets. The "No subject" placeholder is left out, or a search for
    // "subject" would highlight text the mail does not contain.
    if (!terms.empty()) {
        senderMatches = SearchHighlight::ranges(terms, sender);
        if (!thread.subject.empty()) subjectMatches = SearchHighlight::ranges(terms, subject);
        snippetMatches = SearchHighlight::ranges(terms, snippet);
    }

    // A slightly negative age is accepted because the message's clock may run ahead of this one.
    // The lifetime's end is exclusive, which matches the `>=` test in `loginCodeChip`, so both
    // agree at the exact moment of expiry.
    if (thread.loginCode) {
        const auto age = time.now() - thread.lastDate;
        if (age >= -kLoginCodeSkew && age < kLoginCodeLifetime) {
            loginCode = thread.loginCode;
            loginCodeExpiry = thread.lastDate + kLoginCodeLifetime;
        }
    }
}

std::string ThreadRowPresentation::accessibilityLabel() const {
    std::vector<std::string> parts;
    parts.push_back(includesMe ? sender + ", me" : sender);
    parts.push_back(subject);
    if (messageCount) parts.push_back(*messageCount == 1 ? "1 message" : std::to_string(*messageCount) + " messages");
    if (isUnread) parts.emplace_back("Unread");
    if (hasAttachment) parts.emplace_back("Has attachment");
    if (loginCode) parts.emplace_back(LoginCodeWording::spokenMark);
    // Speaks every known space, including the current one and those that the chips only count as
    // hidden.
    if (!allSpaceNames.empty()) parts.push_back("In " + joinedRowParts(allSpaceNames));
    if (location) parts.push_back(*location);
    if (account) parts.push_back("Account " + *account);
    // "Snoozed" is added only when the trailing text is a status, such as "Until" with the wake
    // time; any other kind is read as it stands.
    const bool snoozedStatus = isSnoozed && trailing.kind == Trailing::Kind::status;
    parts.push_back(snoozedStatus ? "Snoozed, " + trailing.text : trailing.text);
    return joinedRowParts(parts);
}

// Checks the expiry against the caller's time, so the chip disappears without the presentation
// being rebuilt.
std::optional<std::string> ThreadRowPresentation::loginCodeChip(Date now) const {
    if (!loginCode || !loginCodeExpiry || now >= *loginCodeExpiry) return std::nullopt;
    return LoginCodeWording::chip(*loginCode);
}

// Insets the card by 8 on the left and right and 2 at the top and bottom: a 300 by 60 row gives a
// 284 by 56 card. Rows smaller than the insets give zero, not a negative size.
Rect ThreadRowGeometry::card(Size size) noexcept {
    return {{8, 2}, {std::max(size.width - 16, 0.0), std::max(size.height - 4, 0.0)}};
}

ThreadRowGeometry::ThreadRowGeometry(Size size, Layout::RowDensity density, double timeWidth)
    : cardRect(card(size)) {
    // Columns are laid out from the right edge inwards. Clamping to `kTextStart` keeps the text
    // and time spans from turning negative in a very narrow row.
    const double textEnd = std::max(size.width - kTrailingInset, kTextStart);
    text = {kTextStart, textEnd};
    const double timeStart = std::max(textEnd - std::max(timeWidth, kMinTimeWidth), kTextStart);
    time = {timeStart, textEnd};
    const double e = timeStart - kGap;
    // With two lines the subject has its own line and may run under the time to the full text
    // width; only the sender has to stop short of it.
    if (density == Layout::RowDensity::twoLine) {
        sender = {kTextStart, e};
        subjectLine = {kTextStart, textEnd};
        return;
    }
    // On a single line the sender gets what remains after the gap and the width reserved for the
    // subject, within its limits. The minimum can exceed the available space, so the next line
    // also caps the sender at `e` to keep it off the time.
    const double w = std::clamp(e - kTextStart - kGap - kSubjectReserve, kMinCompactSender, kMaxCompactSender);
    sender = {kTextStart, std::min(e, kTextStart + w)};
    subjectLine = {sender.maxX + kGap, e};
}

}  // namespace velmo
