/*
 * Answers a search in two steps: `run` decides which threads match and in what order, and
 * `snapshot` wraps that decision in a list whose rows are built by index. `run` turns the terms
 * into needles, matches them against the templates and senders of each stack, and then walks the
 * thread indexes, combining bit masks instead of comparing text. Overridden threads and arrivals
 * carry their own text, so they are matched from their rows. Both sides of a comparison go through
 * the same folding, and a change to one side must reach the other. Nothing is kept between calls.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text/text_folding.hpp"
#include "ui/practice/synthetic_inbox_search.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_highlight.hpp"

namespace velmo {
namespace {

// The age at which recency has fallen to half: 1 / (1 + 1) = 0.5. Thread 0 has recency 1.
constexpr double kSearchAgeUnit = 2'592'000;  // 30 days, in seconds
// The two weights add up to 1, so a full subject match on the newest thread scores 1.0.
constexpr float kRelevanceWeight = 0.6F;
constexpr float kRecencyWeight = 0.4F;

// `run` uses the numeric value of each stack as an index into an array of three tables, so these
// values must stay within 0 to 2.
constexpr std::array<StackKind, 3> kSearchStacks = {StackKind::mustSee, StackKind::fyi, StackKind::low};

using Needles = std::vector<SyntheticInboxSearch::Needle>;

// The index must be below 32, because a wider shift of a 32-bit value is undefined. `maskOfWords`
// stops at `kMaxNeedles` for this reason.
std::uint32_t needleBit(std::size_t i) noexcept { return std::uint32_t{1} << i; }

// Tries each start position and compares whole words for equality, so the last word of a phrase
// gets no prefix match, unlike an unquoted term.
bool phraseOccurs(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
    if (phrase.size() > words.size()) return false;
    for (std::size_t start = 0; start + phrase.size() <= words.size(); ++start) {
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(start))) return true;
    }
    return false;
}

// Order and distance do not matter, and two needle words may be satisfied by the same word of the
// text.
bool everyWordOccurs(const std::vector<std::string>& needleWords, const std::vector<std::string>& words) {
    return std::all_of(needleWords.begin(), needleWords.end(), [&](const std::string& needleWord) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return searchWordMatches(needleWord, word); });
    });
}

std::uint32_t maskOfWords(const Needles& needles, const std::vector<std::string>& words) {
    std::uint32_t mask = 0;
    // Without this exit a needle that has no words would match an empty text, since both checks
    // below accept an empty needle.
    if (words.empty()) return mask;
    for (std::size_t i = 0; i < needles.size() && i < SyntheticInboxSearch::kMaxNeedles; ++i) {
        const auto& needle = needles[i];
        const bool matches =
            needle.isPhrase ? phraseOccurs(needle.words, words) : everyWordOccurs(needle.words, words);
        if (matches) mask |= needleBit(i);
    }
    return mask;
}

// Every participant as "name address", joined by single spaces.
std::string participantsText(const ThreadSummary& row) {
    std::string text;
    for (const auto& person : row.participants) {
        if (!text.empty()) text += ' ';
        text += person.name;
        text += ' ';
        text += person.email;
    }
    return text;
}

// Looks for substrings, not words, so a value may match in the middle of a name or address. Both
// arguments must already be folded. An empty list of values passes.
bool containsEvery(const std::string& foldedText, const std::vector<std::string>& foldedValues) {
    return std::all_of(foldedValues.begin(), foldedValues.end(),
                       [&](const std::string& value) { return foldedText.find(value) != std::string::npos; });
}

std::vector<std::string> foldedAll(const std::vector<std::string>& values) {
    std::vector<std::string> result;
    result.reserve(values.size());
    for (const auto& value : values) result.push_back(folded(value));
    return result;
}

// The limit applies to the terms as typed, before those without words are dropped, so a term such
// as "---" still uses up one of the 32 places. Bit positions follow the list that remains.
Needles needlesOf(const SearchQuery& query) {
    Needles needles;
    const std::size_t taking = std::min(query.terms.size(), SyntheticInboxSearch::kMaxNeedles);
    for (std::size_t i = 0; i < taking; ++i) {
        SyntheticInboxSearch::Needle needle{SyntheticInboxSearch::words(query.terms[i].text), query.terms[i].isPhrase};
        if (!needle.words.empty()) needles.push_back(std::move(needle));
    }
    return needles;
}

// The shift is done in 64 bits because 32 needles would shift a 32-bit value by its full width.
// Three needles give 0b111, 32 give all bits set, and none give 0.
std::uint32_t fullMaskOf(const Needles& needles) noexcept {
    return static_cast<std::uint32_t>((std::uint64_t{1} << needles.size()) - 1);
}

// The masks and filter answers of one stack's templates and senders, computed once per run.
struct StackSearchTable {
    // Subjects and snippets are indexed by template index, the two sender vectors by position in
    // the stack's sender pool. `run` reads them with `templateIndex` and the profile's `sender`,
    // so the order of filling must stay that of the source lists.
    std::vector<std::uint32_t> subjects{};
    std::vector<std::uint32_t> snippets{};
    std::vector<std::uint32_t> senders{};
    std::vector<bool> sendersPassFrom{};
};

StackSearchTable stackSearchTable(StackKind stack, const Needles& needles, const std::vector<std::string>& from) {
    StackSearchTable table;
    for (const auto& entry : SyntheticInbox::templates(stack)) {
        table.subjects.push_back(SyntheticInboxSearch::matchMask(needles, entry.subject));
        table.snippets.push_back(SyntheticInboxSearch::matchMask(needles, entry.snippet));
    }
    for (const auto& sender : SyntheticInbox::senderPool(stack)) {
        // The same "name address" form as `participantsText`, so that a from: value spanning name
        // and address gives the same answer here as on a built row.
        const std::string text = sender.name + " " + sender.email;
        table.senders.push_back(SyntheticInboxSearch::matchMask(needles, text));
        table.sendersPassFrom.push_back(from.empty() || containsEvery(folded(text), from));
    }
    return table;
}

// A thread's place in the mailbox as a result row names it.
ThreadLocation searchLocation(const SyntheticInbox& inbox, int index) {
    // Trash is checked before the profile because a trashed thread can be marked gone as well, and
    // would then be reported as archived.
    if (const auto found = inbox.mutations.find(index); found != inbox.mutations.end() && found->second.isTrashed) {
        return ThreadLocation::trash;
    }
    const SyntheticInbox::Profile p = inbox.profile(index);
    if (p.isGone) return ThreadLocation::archive;
    if (p.isSnoozed) return ThreadLocation::later;
    return ThreadLocation::inbox;
}

// The template snippet as excerpt, when the terms show there but not in the row's own subject
// or snippet (the row may show the holder's reply or a sent text in place of the template).
std::optional<std::string> searchExcerpt(const SyntheticInbox& inbox, int index, const ThreadSummary& row,
                                         const std::vector<std::string>& terms) {
    // An overridden thread gets no excerpt, since its match was decided on its own texts and not
    // on the template.
    if (terms.empty() || inbox.overrides.contains(index)) return std::nullopt;
    if (!SearchHighlight::ranges(terms, row.subject).empty() || !SearchHighlight::ranges(terms, row.snippet).empty()) {
        return std::nullopt;
    }
    // Must use the same `templateIndex` as `run`, so that the excerpt comes from the text that
    // made the thread match.
    const std::string& snippet = SyntheticInbox::templates(row.stack)[inbox.templateIndex(index, row.stack)].snippet;
    if (SearchHighlight::ranges(terms, snippet).empty()) return std::nullopt;
    return snippet;
}

// The snapshot of a search list: one "Results" section unless there are no rows.
ThreadListSnapshot practiceSearchList(const ListPhase& phase, ThreadSlice rows, const ThreadQuery& query,
                                      SearchSummary summary) {
    ThreadListSnapshot snapshot;
    snapshot.query = query;
    snapshot.phase = phase;
    snapshot.search = std::move(summary);
    // With no rows the sections stay empty, but query, phase and summary are still set, so the
    // list can tell why it is empty.
    if (!rows.isEmpty()) {
        const auto id = ThreadSection::ID::results();
        snapshot.sections.push_back(ThreadSection{id, std::string(title(id)), std::move(rows)});
    }
    return snapshot;
}

}  // namespace

std::vector<std::string> SyntheticInboxSearch::words(std::string_view text) {
    std::vector<std::string> result;
    for (const std::string_view word : searchWordSplit(text)) result.push_back(folded(word));
    return result;
}

std::uint32_t SyntheticInboxSearch::matchMask(const std::vector<Needle>& needles, std::string_view text) {
    // Agrees with `fullMaskOf`, which is also 0 without needles: the comparison of the two then
    // lets each text through.
    if (needles.empty()) return 0;
    return maskOfWords(needles, words(text));
}

// Applies the filters of `run` to a finished row, because an arrival has no index, profile or
// table entry to look up.
bool SyntheticInboxSearch::arrivalMatches(const ThreadSummary& row, const std::vector<Needle>& needles,
                                          std::uint32_t fullMask, const ResolvedSearch& resolved,
                                          const ThreadQuery& query) {
    if (std::holds_alternative<SearchScope::Sent>(resolved.scope.value) ||
        std::holds_alternative<SearchScope::Trash>(resolved.scope.value)) {
        return false;
    }
    if (query.accountID && *query.accountID != row.id.accountID) return false;
    // The row must be in each requested space, not just in one of them.
    for (const auto& id : resolved.spaceIDs) {
        if (std::find(row.spaceIDs.begin(), row.spaceIDs.end(), id) == row.spaceIDs.end()) return false;
    }
    if (resolved.query.isUnread && !row.isUnread) return false;
    if (resolved.query.hasAttachment && !row.hasAttachment) return false;
    const std::string participants = participantsText(row);
    if (!resolved.query.from.empty() && !containsEvery(folded(participants), foldedAll(resolved.query.from))) {
        return false;
    }
    if (!resolved.query.to.empty()) return false;
    // The needles may be spread over the three texts: one can match in the subject and another in
    // a participant's name.
    return matchMask(needles, row.subject + " " + row.snippet + " " + participants) == fullMask;
}

SyntheticInboxSearch::Run SyntheticInboxSearch::run(const SyntheticInbox& inbox, const ThreadQuery& query,
                                                    const ThreadSearch& search, const ProviderState& provider) {
    // The sidebar's spaces, so that a removed space is not found by its old name.
    std::vector<SearchSpace> named;
    for (const int j : inbox.sidebarSpaceOrder()) {
        const auto position = static_cast<std::size_t>(j);
        const std::string& name = position < inbox.spaceNames.size() ? inbox.spaceNames[position]
                                                                      : inbox.spaces[position].name;
        named.push_back({inbox.spaces[position].id, name});
    }
    const ResolvedSearch resolved(search.text, search.scope, named);
    // Null in the other phases, which therefore count as not loading more.
    const auto* ready = std::get_if<ListPhase::Ready>(&inbox.phase.value);
    const bool loadingMore = ready && ready->loadingMore;

    Run run;
    run.summary = SearchSummary(resolved, !provider.asksOnItsOwn && !loadingMore, false, provider.state);
    const SearchScope& scope = resolved.scope;
    const bool sentScope = std::holds_alternative<SearchScope::Sent>(scope.value);
    const bool trashScope = std::holds_alternative<SearchScope::Trash>(scope.value);
    // Gmail is searched for mail that is received, never for these places.
    if (sentScope || trashScope || scope.isOutgoing()) run.summary.provider = SearchSummary::Provider::unavailable;
    // These cases return a summary without rows. The provider has to be settled before this line,
    // otherwise a search of an outgoing scope would still report the caller's provider state.
    if (run.summary.isResting || !resolved.unknownPlaces.empty() || scope.isOutgoing()) return run;

    const SearchQuery& q = resolved.query;
    const Needles needles = needlesOf(q);
    const std::uint32_t fullMask = fullMaskOf(needles);
    const std::vector<std::string> from = foldedAll(q.from);
    const std::vector<std::string> to = foldedAll(q.to);

    std::array<StackSearchTable, 3> tables;
    for (const StackKind stack : kSearchStacks) {
        tables[static_cast<std::size_t>(stack)] = stackSearchTable(stack, needles, from);
    }
    // Each generated thread is addressed to its account, so a to: filter needs only one answer per
    // account. With no to: value each entry is true.
    std::array<bool, SyntheticInbox::kAccountCount> accountPassesTo{};
    for (std::size_t n = 0; n < SyntheticInbox::accountsTable.size(); ++n) {
        const SyntheticInbox::Account& row = SyntheticInbox::accountsTable[n];
        accountPassesTo[n] = containsEvery(folded(std::string(row.address) + " " + std::string(row.shortLabel)), to);
    }

    std::optional<int> wantedAccount;
    // An unknown account ID becomes -1, which equals no thread's account and gives no generated
    // matches. An empty optional means that no account filter was asked for.
    if (query.accountID) wantedAccount = SyntheticInbox::accountNumberOfID(*query.accountID).value_or(-1);
    std::uint16_t requiredSpaces = 0;
    for (const auto& id : resolved.spaceIDs) {
        requiredSpaces |= inbox.spaceBit(std::optional<std::string>(id)).value_or(0);
    }

    std::vector<Found> local;
    std::vector<std::int32_t> remote;
    // Fetched once for the whole mailbox; the position in this vector is the thread index.
    const std::vector<SyntheticInbox::Profile> every = inbox.profiles();
    for (int i = 0; i < inbox.count; ++i) {
        const SyntheticInbox::Profile& p = every[static_cast<std::size_t>(i)];
        if ((wantedAccount && p.account != *wantedAccount) || inbox.isAccountRemoved(p.account)) continue;
        // The thread needs each required bit. With 0b101 required, a thread in 0b001 gives 0b001
        // and is skipped; with nothing required, 0 equals 0 and the thread passes.
        if ((p.spaces & requiredSpaces) != requiredSpaces) continue;
        if ((q.isUnread && !p.isUnread) || (q.hasAttachment && !p.hasAttachment)) continue;
        bool isTrashed = false;
        if (!inbox.mutations.empty()) {
            const auto found = inbox.mutations.find(i);
            isTrashed = found != inbox.mutations.end() && found->second.isTrashed;
        }
        // One comparison covers both directions: the trash scope keeps only trashed threads, and
        // the other scopes drop them.
        if (isTrashed != trashScope) continue;
        if (!to.empty() && !accountPassesTo[static_cast<std::size_t>(p.account)]) continue;

        // Generated threads keep this value when there are no needles, so recency alone orders
        // them.
        float relevance = 0.5F;
        if (!inbox.overrides.empty() && inbox.overrides.contains(i)) {
            // The tables know only template and pool texts, so a thread with an override has to be
            // built before it can be matched.
            const ThreadSummary row = inbox.summary(i);
            const std::string participants = participantsText(row);
            if (!from.empty() && !containsEvery(folded(participants), from)) continue;
            const std::uint32_t subjectMask = matchMask(needles, row.subject);
            const std::uint32_t otherMask = matchMask(needles, row.snippet) | matchMask(needles, participants);
            if ((subjectMask | otherMask) != fullMask) continue;
            if (sentScope && !row.includesMe) continue;
            // With two needles, a subject mask of 0b11 gives 1.0. A subject mask of 0b01 completed
            // by 0b10 from the snippet or the participants gives 0.6.
            relevance = fullMask != 0 && subjectMask == fullMask ? 1.0F : 0.6F;
        } else {
            const StackSearchTable& table = tables[static_cast<std::size_t>(p.stack)];
            const auto sender = static_cast<std::size_t>(p.sender);
            if (!from.empty() && !table.sendersPassFrom[sender]) continue;
            if (sentScope && !inbox.sentScopeIncludes(i, p.stack)) continue;
            if (fullMask != 0) {
                const std::size_t t = inbox.templateIndex(i, p.stack);
                const std::uint32_t subjectMask = table.subjects[t];
                const std::uint32_t senderMask = table.senders[sender];
                if ((subjectMask | table.snippets[t] | senderMask) != fullMask) continue;
                // Ranks by where the needles were found: all in the subject, in subject and sender
                // together, or only with the snippet's help. For a full mask of 0b11, subject 0b01
                // with sender 0b10 gives 0.8; if the snippet has to supply 0b10, the result is
                // 0.5.
                relevance = subjectMask == fullMask ? 1.0F : (subjectMask | senderMask) == fullMask ? 0.8F : 0.5F;
            }
        }

        // With `firstRemote` at 150, threads 0 to 149 are scored as local. Later matches are kept
        // only if the provider's part is included; otherwise they are dropped and do not count
        // towards truncation either.
        if (!provider.firstRemote || i < *provider.firstRemote) {
            // In single precision, term by term, so that equal inputs rank alike everywhere.
            const auto recency = static_cast<float>(1.0 / (1.0 + static_cast<double>(i) * inbox.gap / kSearchAgeUnit));
            // At a gap of 1,800 seconds thread 1,440 is 30 days old, so a full subject match there
            // scores 0.6 + 0.4 * 0.5 = 0.8. It still outranks a snippet match on thread 0, which
            // scores 0.3 + 0.4 = 0.7.
            const float relevancePart = kRelevanceWeight * relevance;
            const float recencyPart = kRecencyWeight * recency;
            local.push_back({static_cast<std::int32_t>(i), relevancePart + recencyPart});
        } else if (provider.includesRemote) {
            remote.push_back(static_cast<std::int32_t>(i));
        }
    }

    std::size_t matchingArrivals = 0;
    for (const auto& arrival : inbox.arrivals) {
        if (!arrivalMatches(arrival, needles, fullMask, resolved, query)) continue;
        // Counting goes on past the limit while storing stops, so the truncation check below sees
        // the true number of matches.
        if (++matchingArrivals > kMaxRows) continue;
        ThreadSummary row = arrival;
        row.match = SearchMatch{.location = ThreadLocation::inbox};
        run.arrivals.push_back(std::move(row));
    }

    // Arrivals count too: rows they push out of the list leave it just as incomplete.
    run.summary.isTruncated = matchingArrivals + local.size() + remote.size() > kMaxRows;
    // Cannot wrap below zero, since the loop above stores at most `kMaxRows` arrivals.
    const std::size_t localRoom = kMaxRows - run.arrivals.size();
    const std::size_t localTaken = std::min(local.size(), localRoom);
    // The index breaks ties, so no two matches compare equal and the order does not depend on the
    // sort being stable.
    const auto byScore = [](const Found& a, const Found& b) {
        return a.score != b.score ? a.score > b.score : a.index < b.index;
    };
    // Only the part that will be shown is sorted: with 5,000 matches and no arrivals, the best 200
    // are put in order and the rest are cut off.
    std::partial_sort(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(localTaken), local.end(), byScore);
    local.resize(localTaken);
    // Provider matches get what the local ones leave: 150 local rows leave room for 50. They need
    // no sort because the loop added them in index order.
    remote.resize(std::min(remote.size(), localRoom - localTaken));
    run.local = std::move(local);
    run.remote = std::move(remote);
    return run;
}

ThreadListSnapshot SyntheticInboxSearch::snapshot(const SyntheticInbox& inbox, const ThreadQuery& query,
                                                  const ThreadSearch& search, const ProviderState& provider) {
    auto found = std::make_shared<Run>(run(inbox, query, search, provider));
    const auto rowCount =
        static_cast<ThreadSlice::Index>(found->arrivals.size() + found->local.size() + found->remote.size());
    if (rowCount == 0) return practiceSearchList(inbox.phase, ThreadSlice(), query, found->summary);
    // Copied out because the run itself is handed over to the row function, which still needs its
    // terms for the excerpts.
    SearchSummary summary = found->summary;
    // Rows may be asked for after the caller's mailbox has changed. The copy keeps the indexes of
    // this run pointing at the threads that were matched, and copies of the row function share it.
    const auto copy = std::make_shared<const SyntheticInbox>(inbox);
    const std::shared_ptr<const Run> taken = std::move(found);
    ThreadSlice::RowFunction row = [copy, taken](ThreadSlice::Index k) {
        // Maps a list position onto arrivals, then local matches, then provider matches. With 2
        // arrivals, 3 local and 4 provider rows, position 6 becomes 4 after the arrivals, which is
        // past the 3 local rows and so means provider entry 1.
        auto position = static_cast<std::size_t>(k);
        if (position < taken->arrivals.size()) return taken->arrivals[position];
        position -= taken->arrivals.size();
        const bool isFromProvider = position >= taken->local.size();
        const int index = isFromProvider ? taken->remote[position - taken->local.size()] : taken->local[position].index;
        ThreadSummary result = copy->summary(index);
        result.match = SearchMatch{.location = searchLocation(*copy, index),
                                   .excerpt = searchExcerpt(*copy, index, result, taken->summary.terms),
                                   .isFromProvider = isFromProvider};
        return result;
    };
    return practiceSearchList(inbox.phase, ThreadSlice(rowCount, std::nullopt, std::move(row)), query,
                              std::move(summary));
}

}  // namespace velmo
