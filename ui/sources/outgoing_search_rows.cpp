/*
 * Filters drafts and scheduled sends against a search and shapes those that pass as thread list
 * rows. outgoingSearchRows picks the source by scope and hands each draft or status to its own row
 * builder, which checks account, attachments, people and terms before it builds anything. Both
 * builders end in outgoingRow, and outgoingSearchSnapshot wraps the finished rows. No state is
 * kept between calls.
 */
#include "ui/sources/outgoing_search_rows.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/text/utf8_text.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/search/search_summary.hpp"

namespace velmo {
namespace {

constexpr std::string_view kOutgoingNoRecipient = "No recipient";
// The two prefixes keep made-up thread ids apart when a draft and a send share an id: 7 becomes
// "draft-7" for one and "scheduled-7" for the other.
constexpr std::string_view kOutgoingDraftPrefix = "draft-";
constexpr std::string_view kOutgoingScheduledPrefix = "scheduled-";

// The length of the line break that starts at `at`, or 0: LF, VT, FF, CR, NEL, U+2028, U+2029.
std::size_t outgoingLineBreakAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // CR LF counts as two breaks of length 1; the empty line between them adds nothing to a
    // snippet.
    if (c >= 0x0A && c <= 0x0D) return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\x85")) return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;
    return 0;
}

// The text's non-empty lines joined with single spaces: a row's one-line preview.
std::string outgoingSnippet(std::string_view text) {
    std::string snippet;
    std::size_t lineStart = 0;
    // Adds the line from `lineStart` up to `end`, unless it is empty. For "a\r\n\r\nb" the break
    // at 1 adds "a", the breaks at 2, 3 and 4 find empty lines, and the call after the loop adds
    // "b", which gives "a b".
    const auto endLine = [&](std::size_t end) {
        if (end > lineStart) {
            if (!snippet.empty()) snippet += ' ';
            snippet.append(text.substr(lineStart, end - lineStart));
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = outgoingLineBreakAt(text, at)) {
            endLine(at);
            at += length;
            lineStart = at;
        } else {
            // Going on byte by byte is fine in UTF-8: the later bytes of a character lie in 0x80
            // to 0xBF, so none of them can look like the start of a break.
            ++at;
        }
    }
    endLine(text.size());
    return snippet;
}

std::string outgoingRecipientsText(const std::vector<const std::vector<Participant>*>& lists) {
    std::string text;
    for (const auto* list : lists) {
        for (const Participant& person : *list) {
            if (!text.empty()) text += ' ';
            text += person.name + " " + person.email;
        }
    }
    return text;
}

// Every `to:` and `from:` value lies in the recipients, letter case aside: drafts and sends are
// the user's own, so a sender asked for is looked for among the people they go to.
bool outgoingNamesEveryPerson(const SearchQuery& query, const std::string& recipients) {
    const std::string lowered = lowercased(recipients);
    const auto contained = [&lowered](const std::string& value) {
        return lowered.find(lowercased(value)) != std::string::npos;
    };
    return std::ranges::all_of(query.to, contained) && std::ranges::all_of(query.from, contained);
}

// Each term alone marks some word of the text.
bool outgoingHoldsEveryTerm(const std::vector<std::string>& terms, const std::string& text) {
    // Terms are tested one by one because a single missing term must reject the text. With no
    // terms the text passes, so an empty search keeps whatever clears the other filters.
    return std::ranges::all_of(terms, [&text](const std::string& term) {
        return !SearchHighlight::ranges({term}, text).empty();
    });
}

std::vector<Participant> outgoingParticipants(std::vector<Participant> people) {
    if (people.empty()) people.push_back(Participant{std::string(kOutgoingNoRecipient), ""});
    return people;
}

ThreadSummary outgoingRow(ThreadID id, std::string subject, std::string snippet, std::vector<Participant> people,
                          ThreadSummary::Date date, bool hasAttachment, ThreadLocation location,
                          std::optional<std::string> outgoingID) {
    ThreadSummary row;
    row.id = std::move(id);
    row.subject = std::move(subject);
    row.snippet = std::move(snippet);
    row.participants = outgoingParticipants(std::move(people));
    row.lastDate = date;
    row.messageCount = 1;
    row.stack = StackKind::mustSee;
    row.hasAttachment = hasAttachment;
    row.localState = ThreadLocalState::synced;
    // `outgoingID` carries the draft or send id when the row's thread id was made up, and is empty
    // when a real thread is behind the row.
    row.match = SearchMatch{location, std::nullopt, false, std::move(outgoingID)};
    return row;
}

// Returns none at the first filter that fails. The date comes from the caller, because it depends
// on the draft's place in the list and not on the draft.
std::optional<ThreadSummary> draftSearchRow(const ComposeDraft& draft, const std::optional<std::string>& accountID,
                                            const SearchQuery& query, const std::vector<std::string>& terms,
                                            ThreadSummary::Date date) {
    if (accountID && draft.accountID != *accountID) return std::nullopt;
    if (query.hasAttachment && draft.attachments.empty()) return std::nullopt;
    const std::string recipients = outgoingRecipientsText({&draft.to, &draft.cc, &draft.bcc});
    if (!outgoingNamesEveryPerson(query, recipients)) return std::nullopt;
    // Matching and preview both use the own text instead of the raw body, so what ownText() drops
    // is neither searched nor shown.
    const std::string ownText = draft.ownText();
    // The parts are joined before the check, so the terms may be spread: "trip ann" passes with
    // "trip" in the own text and "ann" among the recipients.
    if (!outgoingHoldsEveryTerm(terms, draft.subject + " " + ownText + " " + recipients)) return std::nullopt;

    std::vector<Participant> people = draft.to;
    people.insert(people.end(), draft.cc.begin(), draft.cc.end());
    people.insert(people.end(), draft.bcc.begin(), draft.bcc.end());
    // A draft in a thread takes that thread's id. A fresh draft n1 in acc-1 becomes acc-1 with
    // "draft-n1", and n1 itself is handed on as `outgoingID`.
    ThreadID id = draft.thread ? *draft.thread
                               : ThreadID{draft.accountID, std::string(kOutgoingDraftPrefix) + draft.id};
    std::optional<std::string> outgoingID;
    if (!draft.thread) outgoingID = draft.id;
    return outgoingRow(std::move(id), draft.subject, outgoingSnippet(ownText), std::move(people), date,
                       !draft.attachments.empty(), ThreadLocation::drafts, std::move(outgoingID));
}

}  // namespace

std::optional<ThreadSummary> scheduledSearchRow(const ComposeSendStatus& status,
                                                const std::optional<std::string>& accountID, const SearchQuery& query,
                                                const std::vector<std::string>& terms) {
    // Only the time the user chose dates the row; the phase's own time is the undo window's too.
    if (!status.scheduledFor || !std::holds_alternative<ComposeSendPhase::Scheduled>(status.phase.value)) {
        return std::nullopt;
    }
    if (accountID && status.accountID != *accountID) return std::nullopt;
    // A send status says nothing of files, so none can be shown to have one.
    if (query.hasAttachment) return std::nullopt;
    const std::string recipients = outgoingRecipientsText({&status.recipients});
    if (!outgoingNamesEveryPerson(query, recipients)) return std::nullopt;
    // Subject and recipients are all the text there is to search here; the spaces keep the last
    // word of one from running into the first of the other.
    if (!outgoingHoldsEveryTerm(terms, status.subject + "  " + recipients)) return std::nullopt;

    ThreadID id = status.thread ? *status.thread
                                : ThreadID{status.accountID, std::string(kOutgoingScheduledPrefix) + status.id};
    std::optional<std::string> outgoingID;
    if (!status.thread) outgoingID = status.id;
    // `scheduledFor` can be dereferenced because the first check turned away statuses without it.
    // The snippet is left empty.
    return outgoingRow(std::move(id), status.subject, "", status.recipients, *status.scheduledFor, false,
                       ThreadLocation::scheduled, std::move(outgoingID));
}

std::vector<ThreadSummary> outgoingSearchRows(const SearchScope& scope, const SearchQuery& query,
                                              const std::optional<std::string>& accountID,
                                              const std::vector<ComposeDraft>& drafts,
                                              const std::vector<ComposeSendStatus>& statuses,
                                              std::chrono::system_clock::time_point now) {
    std::vector<ThreadSummary> rows;
    // Drafts and sends are the user's own mail, never unread.
    if (query.isUnread) return rows;
    const std::vector<std::string> terms = SearchHighlight::terms(query.terms, {});
    if (scope == SearchScope::drafts()) {
        // Collected from all the statuses before any account filter, so a draft is left out by its
        // id alone.
        std::vector<std::string> leaving;
        for (const ComposeSendStatus& status : statuses) leaving.push_back(status.draftID);
        for (std::size_t position = 0; position < drafts.size(); ++position) {
            const ComposeDraft& draft = drafts[position];
            if (std::ranges::find(leaving, draft.id) != leaving.end()) continue;
            // The dates fall by one second per place, so sorting the rows newest first gives back
            // the composer's order.
            const auto date = now - std::chrono::seconds(static_cast<std::int64_t>(position));
            if (auto row = draftSearchRow(draft, accountID, query, terms, date)) rows.push_back(std::move(*row));
        }
    } else if (scope == SearchScope::scheduled()) {
        for (const ComposeSendStatus& status : statuses) {
            if (auto row = scheduledSearchRow(status, accountID, query, terms)) rows.push_back(std::move(*row));
        }
        // The status list may come in any order. Being stable, the sort keeps sends set for the
        // same moment in the order of that list.
        std::ranges::stable_sort(rows, {}, &ThreadSummary::lastDate);
    }
    return rows;
}

ThreadListSnapshot outgoingSearchSnapshot(const ThreadQuery& query, const ResolvedSearch& resolved,
                                          const ListPhase& phase, std::vector<ThreadSummary> rows) {
    ThreadListSnapshot snapshot;
    snapshot.query = query;
    // Tested before the rows are moved into the slice below. Phase and summary are set either way,
    // so an empty result still tells what was searched.
    if (!rows.empty()) {
        const ThreadSection::ID id = ThreadSection::ID::results();
        snapshot.sections.push_back(ThreadSection{id, std::string(title(id)), ThreadSlice(std::move(rows))});
    }
    snapshot.phase = phase;
    snapshot.search = SearchSummary(resolved, true, false, SearchSummary::Provider::unavailable);
    return snapshot;
}

}  // namespace velmo
