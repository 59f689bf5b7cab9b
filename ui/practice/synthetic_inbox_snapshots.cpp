/*
 * Turns the generated practice mailbox into what is shown on screen: thread lists, the sidebar,
 * space rules and sender suggestions. A list filters the arrivals one by one and reduces the
 * generated threads to indices, whose rows are built on request from a copy of the mailbox kept
 * with the snapshot. Lists and sidebar counts both start from a stored walk over the unmutated
 * base profiles, reused while the base and the settings it was made for stay the same. Each call
 * then corrects the walk's result for the mutated threads, so changing a mutation does not by
 * itself call for a new walk.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/content/needs_reply.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_showcase.hpp"

namespace velmo {
namespace {

// One section while the walk fills it: the arrivals it took and the generated indices.
struct PracticeSection {
    ThreadSection::ID id;
    std::vector<ThreadSummary> arrivals{};
    // Ascending, because listSnapshot adds them in merge order.
    std::vector<int> indices{};
};

// The stack and pool position of the sample sender with exactly this address.
std::optional<std::pair<StackKind, int>> practiceSender(std::string_view address) {
    // The comparison is exact, including upper and lower case. The first match wins, so an address
    // present in two pools resolves to the earlier stack.
    for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
        const auto& pool = SyntheticInbox::senderPool(stack);
        for (std::size_t n = 0; n < pool.size(); ++n) {
            if (pool[n].email == address) return std::pair{stack, static_cast<int>(n)};
        }
    }
    return std::nullopt;
}

// Whether a word of the name (split at blanks) or the whole name begins with the text.
bool practiceNameMatches(std::string_view name, std::string_view lowered) {
    // Only the name is lowercased here; the text must arrive in lower case. An empty text matches
    // every name.
    const std::string lowerName = lowercased(name);
    if (lowerName.starts_with(lowered)) return true;
    std::size_t start = 0;
    // For "anna  lee" with two blanks, start 0 tests "anna", start 5 finds a blank at once and
    // skips the empty word, and start 6 tests "lee". The missing blank after it becomes 9, the
    // length, so start turns 10 and the loop ends.
    while (start <= lowerName.size()) {
        const std::size_t blank = std::min(lowerName.find(' ', start), lowerName.size());
        if (blank > start && std::string_view(lowerName).substr(start, blank - start).starts_with(lowered)) return true;
        start = blank + 1;
    }
    return false;
}

}  // namespace

// What decides whether a generated thread's profile passes a list's filters, but for needs reply,
// which reads the whole row and is tested after.
struct ListFilter {
    std::uint16_t removedAccounts = 0;
    // One shared bit is enough: filter 0b0100 lets spaces 0b0110 through and refuses 0b0011.
    std::uint16_t spaceFilter = 0;  // 0: any
    std::optional<int> account{};
    std::optional<std::pair<StackKind, int>> sender{};
    bool unreadOnly = false;
    bool hasAttachment = false;
    bool later = false;

    // Used on base profiles while a walk is built and on mutated profiles while they are merged
    // in, so both are judged by the same rules.
    [[nodiscard]] bool passes(const SyntheticInbox::Profile& p) const noexcept {
        if (p.isGone || SyntheticInbox::isAccountRemoved(removedAccounts, p.account)) return false;
        if (spaceFilter != 0 && (p.spaces & spaceFilter) == 0) return false;
        if (account && *account != p.account) return false;
        if (unreadOnly && !p.isUnread) return false;
        if (hasAttachment && !p.hasAttachment) return false;
        if (sender && (sender->first != p.stack || sender->second != p.sender)) return false;
        // Unlike the other flags, this one decides both ways: false admits only threads that are
        // not snoozed, true only snoozed ones.
        return later == p.isSnoozed;
    }

    // Decides whether a stored ListWalk still fits. Whatever passes() tests on the filter side has
    // to be a member, or a walk built under other settings would be reused.
    bool operator==(const ListFilter&) const = default;
};

// The result of one filter over the base profiles, before any mutation. The base pointer and the
// filter are its key; holding the shared pointer keeps that base alive, so a later base cannot
// appear at the same address and be mistaken for it.
struct SyntheticInbox::ListWalk {
    std::shared_ptr<const BaseProfiles> base;
    ListFilter filter;
    std::vector<int> indices;  // of the base profiles that pass, ascending
};

// The sidebar's counts of some profiles; a profile counted with -1 is taken out again.
struct SyntheticInbox::CountWalk {
    struct Counts {
        std::int64_t allUnread = 0;
        std::int64_t later = 0;
        std::array<std::int64_t, kAccountCount> unreadByAccount{};
        // A thread in two spaces counts in both, so these can add up to more than allUnread.
        std::array<std::int64_t, kMaxSpaces> unreadBySpace{};
        // Threads that are not snoozed, read or unread, by the value of their StackKind.
        std::array<std::int64_t, 3> byStack{};
    };

    std::shared_ptr<const BaseProfiles> base;
    std::uint16_t removedAccounts = 0;
    // Narrows later and byStack to one space; the unread numbers ignore it. Without a value every
    // profile counts there.
    std::optional<std::uint16_t> placeBit{};
    // How many spaces to count by bit. It must not exceed kMaxSpaces, the length of unreadBySpace.
    std::size_t bitSpaces = 0;
    Counts counts{};

    // Writes to the counts it is given rather than to its own, so sidebar can apply the rules of a
    // stored walk to a private copy.
    void add(Counts& into, const Profile& p, std::int64_t sign) const noexcept {
        if (p.isGone || isAccountRemoved(removedAccounts, p.account)) return;
        // A snoozed thread stays out of every unread number, even when it is unread; it shows up
        // only in later.
        if (!p.isSnoozed && p.isUnread) {
            into.allUnread += sign;
            into.unreadByAccount[static_cast<std::size_t>(p.account)] += sign;
            for (std::size_t j = 0; j < bitSpaces; ++j) {
                if ((p.spaces & spaceBit(static_cast<int>(j))) != 0) into.unreadBySpace[j] += sign;
            }
        }
        if (!placeBit || (p.spaces & *placeBit) != 0) {
            if (p.isSnoozed) {
                into.later += sign;
            } else {
                into.byStack[static_cast<std::size_t>(p.stack)] += sign;
            }
        }
    }
};

namespace {

// The mutated indices of the mailbox as a list walk meets them: a mark for each, and the mutated
// profiles that pass the list's filter in index order. Only those are sorted: most mutations take
// threads out of the list, and sorting all of them cost more than the rest of a snapshot.
struct PracticeMutatedWalk {
    std::vector<std::uint8_t> isMutated;  // by index
    std::vector<std::pair<int, SyntheticInbox::Profile>> passing;
};

// Applies each mutation to its base profile and runs the filter again on the result, since a
// mutation can move a thread into a list as well as out of it.
PracticeMutatedWalk practiceMutatedWalk(const SyntheticInbox& inbox, const SyntheticInbox::BaseProfiles& base,
                                        const ListFilter& filter) {
    PracticeMutatedWalk walk;
    walk.isMutated.assign(static_cast<std::size_t>(std::max(base.count, 0)), 0);
    for (const auto& [index, m] : inbox.mutations) {
        // An index outside the base has no profile to mutate and no slot in isMutated.
        if (index < 0 || index >= base.count) continue;
        // Set before the filter is asked: a mutated thread that no longer passes must still be
        // marked, or the merge would show its base version.
        walk.isMutated[static_cast<std::size_t>(index)] = 1;
        const auto p = SyntheticInbox::mutated(base.profiles[static_cast<std::size_t>(index)], m);
        if (filter.passes(p)) walk.passing.emplace_back(index, p);
    }
    // The merge in listSnapshot advances through this list once and relies on ascending indices.
    std::sort(walk.passing.begin(), walk.passing.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return walk;
}

// The empty sections a destination shows, in their order.
std::vector<PracticeSection> practiceSectionsFor(const Destination& destination) {
    std::vector<PracticeSection> sections;
    if (std::holds_alternative<Destination::Later>(destination.value)) {
        sections.push_back({ThreadSection::ID::later()});
    } else if (const auto* one = std::get_if<Destination::OneStack>(&destination.value)) {
        sections.push_back({ThreadSection::ID::stack(one->stack)});
    } else {
        // Every other destination shows all three stacks, and this order becomes the order of the
        // sections in the snapshot.
        for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
            sections.push_back({ThreadSection::ID::stack(stack)});
        }
    }
    return sections;
}

// The indices of the showcase threads, in order.
std::vector<int> practiceShowcaseIndices(const std::unordered_map<int, SyntheticInbox::Override>& overrides) {
    std::vector<int> showcases;
    for (const auto& [index, o] : overrides) {
        // An override without a kind does not make its thread a showcase.
        if (o.kind) showcases.push_back(index);
    }
    // listSnapshot looks indices up by binary search, which needs them sorted.
    std::sort(showcases.begin(), showcases.end());
    return showcases;
}

// The first index whose generated date is older than the cutoff: dates fall as the index grows.
int practiceFirstIndexBefore(const SyntheticInbox& inbox, SyntheticInbox::Date cutoff) {
    // Everything below low is known not to be older than the cutoff, everything from high on is
    // older. With count 5 and only 3 and 4 older, middle 2 sets low to 3, middle 4 sets high to 4,
    // middle 3 sets high to 3, and 3 is returned. If nothing is older the result is count. A date
    // equal to the cutoff is not older, which agrees with the test in needsReply.
    int low = 0;
    int high = std::max(inbox.count, 0);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (inbox.date(middle) < cutoff) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

}  // namespace

ThreadSummary SyntheticInbox::summary(int index) const {
    const Profile current = profile(index);
    if (const auto found = overrides.find(index); found != overrides.end() && found->second.kind) {
        // The row of a showcase thread is read off its content, so list and reading pane agree.
        const auto content = SyntheticShowcase::thread(*found->second.kind, holder(current), date(index));
        return summary(content->subject, content->messages, index);
    }
    return generatedSummary(index, current);
}

// Rebuilds a single message from what the row knows and lets the NeedsReply rules judge it. The
// row's last date and snooze state are tested here, before the message is made.
bool SyntheticInbox::needsReply(const ThreadSummary& summary) const {
    // Also guards the front() below, which needs at least one participant.
    if (summary.participants.empty() || summary.snoozedUntil) return false;
    if (summary.lastDate < now - NeedsReply::window) return false;
    const std::string own(ownAddress);
    NeedsReply::Message message;
    // When the last message came from someone else, the first participant stands for its sender.
    message.from = summary.isLastFromMe ? own : summary.participants.front().email;
    message.to = {own};
    message.isSent = summary.isLastFromMe;
    // The row carries only a flag, so the header is put back for the evaluation to see.
    if (summary.canUnsubscribe) message.headers["List-Unsubscribe"] = "<" + std::string(leaveLink) + ">";
    return NeedsReply::evaluate(message, {own});
}

// Gives a list snapshot a mailbox of its own to build rows from, with just the mutations its rows
// need. The fields are copied one by one: a new field has to be added here, or it keeps its
// default in the copy and rows may differ from the list they belong to.
SyntheticInbox SyntheticInbox::withMutationsOf(const std::vector<int>& indices) const {
    SyntheticInbox copy;
    copy.count = count;
    copy.now = now;
    copy.gap = gap;
    copy.seed = seed;
    copy.overrides = overrides;
    for (const int i : indices) {
        // Indices without a mutation are passed over, so the caller need not check them.
        if (const auto found = mutations.find(i); found != mutations.end()) copy.mutations.insert(*found);
    }
    copy.accountStates = accountStates;
    copy.spaces = spaces;
    copy.spaceIcons = spaceIcons;
    copy.spaceTints = spaceTints;
    copy.spaceNames = spaceNames;
    copy.spaceOrder = spaceOrder;
    copy.removedSpaces = removedSpaces;
    copy.membership = membership;
    copy.phase = phase;
    copy.isOffline = isOffline;
    copy.hasLongNames = hasLongNames;
    copy.arrivals = arrivals;
    copy.removedAccounts = removedAccounts;
    copy.profileMemo = profileMemo;
    copy.listWalk = listWalk;
    copy.countWalk = countWalk;
    return copy;
}

// Resolves the query to numbers and bits, sorts the arrivals and then the generated indices into
// sections, and wraps each section that is not empty in a slice that builds its rows on demand.
ThreadListSnapshot SyntheticInbox::listSnapshot(const ThreadQuery& query) const {
    const ThreadFilters& filters = query.filters;
    // A filter that names nothing of the mailbox lets no generated thread through.
    bool generatedPass = true;
    std::uint16_t spaceFilter = 0;
    if (query.spaceID) {
        // To ListFilter a zero means any space, so an unknown space has to be stopped by
        // generatedPass; the filter alone would let the whole mailbox through.
        spaceFilter = spaceBit(query.spaceID).value_or(0);
        generatedPass = generatedPass && spaceFilter != 0;
    }
    std::optional<std::pair<StackKind, int>> sender;
    if (filters.from) {
        // Only generated threads depend on this lookup. Arrivals are compared by address further
        // down and can match a sender that is in no pool.
        sender = practiceSender(filters.from->email);
        generatedPass = generatedPass && sender.has_value();
    }
    std::optional<int> account;
    if (query.accountID) {
        account = accountNumberOfID(*query.accountID);
        generatedPass = generatedPass && account.has_value();
    }

    std::vector<PracticeSection> sections = practiceSectionsFor(query.destination);
    std::vector<int> mutatedRows;
    const bool later = std::holds_alternative<Destination::Later>(query.destination.value);
    // Null when the destination does not show the stack, and for Later, whose section is not a
    // stack. The pointers into sections hold because no section is added or removed while they are
    // in use.
    const auto sectionOf = [&](StackKind stack) -> PracticeSection* {
        for (auto& section : sections) {
            const auto* one = std::get_if<ThreadSection::ID::OneStack>(&section.id.value);
            if (one && one->stack == stack) return &section;
        }
        return nullptr;
    };

    for (const auto& arrival : arrivals) {
        if (later) break;  // Later never holds arrivals
        const auto number = accountNumberOfID(arrival.id.accountID);
        // Only an account that is recognised and removed drops the arrival; one without a number
        // stays in the running.
        if (number && isAccountRemoved(*number)) continue;
        if (query.spaceID && std::find(arrival.spaceIDs.begin(), arrival.spaceIDs.end(), *query.spaceID) ==
                                 arrival.spaceIDs.end()) {
            continue;
        }
        if (query.accountID && *query.accountID != arrival.id.accountID) continue;
        if (filters.unreadOnly && !arrival.isUnread) continue;
        if (filters.hasAttachment && !arrival.hasAttachment) continue;
        if (filters.from && std::none_of(arrival.participants.begin(), arrival.participants.end(),
                                         [&](const Participant& person) { return person.email == filters.from->email; })) {
            continue;
        }
        if (filters.needsReply && !needsReply(arrival)) continue;
        if (auto* section = sectionOf(arrival.stack)) section->arrivals.push_back(arrival);
    }

    if (generatedPass) {
        const ListFilter filter{removedAccounts, spaceFilter, account, sender, filters.unreadOnly, filters.hasAttachment,
                                later};
        const auto base = baseProfiles();
        auto walk = listWalk.current();
        // The base is compared by pointer, not by content.
        if (!walk || walk->base != base || walk->filter != filter) {
            auto built = std::make_shared<ListWalk>(ListWalk{base, filter, {}});
            for (int i = 0; i < base->count; ++i) {
                if (filter.passes(base->profiles[static_cast<std::size_t>(i)])) built->indices.push_back(i);
            }
            walk = std::move(built);
            listWalk.store(walk);
        }
        std::array<PracticeSection*, 3> sectionByStack{};
        for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
            // In Later all stacks lead to the one section. Otherwise a stack the destination
            // leaves out gets null, which place() takes as a refusal.
            sectionByStack[static_cast<std::size_t>(stack)] = later ? &sections.front() : sectionOf(stack);
        }
        // A generated row's last date is its index's date, so past the window's first older index
        // a row is refused without being built; a showcase row takes its dates from its content
        // and is always built. Dates fall with the index only while the gap is not negative.
        const int pastReplyWindow =
            filters.needsReply && gap >= 0 ? practiceFirstIndexBefore(*this, now - NeedsReply::window) : base->count;
        const std::vector<int> showcases = practiceShowcaseIndices(overrides);
        const auto place = [&](int i, const Profile& p) {
            PracticeSection* section = sectionByStack[static_cast<std::size_t>(p.stack)];
            if (section == nullptr) return;
            // The one filter that builds a row, so it comes last.
            if (filters.needsReply) {
                if (i >= pastReplyWindow && !std::binary_search(showcases.begin(), showcases.end(), i)) return;
                if (!needsReply(summary(i))) return;
            }
            section->indices.push_back(i);
        };
        // The kept indices and the mutated ones merged in index order; a mutated index is decided
        // by its mutated profile alone.
        const PracticeMutatedWalk changed = practiceMutatedWalk(*this, *base, filter);
        // This can include threads that place() then turns away; the copy merely carries their
        // mutations unused.
        for (const auto& [i, p] : changed.passing) mutatedRows.push_back(i);
        std::size_t next = 0;
        // With kept indices 2, 5, 9, thread 5 mutated so that it fails and thread 7 mutated so
        // that it passes, the result is 2, 7, 9: 5 is marked and skipped, and 7 goes in before 9.
        // A thread that is in both lists is skipped here as marked and placed from the mutated
        // list before the next kept index, so it appears once.
        for (const int i : walk->indices) {
            for (; next < changed.passing.size() && changed.passing[next].first < i; ++next) {
                place(changed.passing[next].first, changed.passing[next].second);
            }
            if (changed.isMutated[static_cast<std::size_t>(i)] == 0) place(i, base->profiles[static_cast<std::size_t>(i)]);
        }
        // Mutated threads beyond the last kept index, or all of them when the walk kept none.
        for (; next < changed.passing.size(); ++next) place(changed.passing[next].first, changed.passing[next].second);
    }

    ThreadListSnapshot snapshot;
    snapshot.query = query;
    snapshot.phase = phase;
    // One copy serves all sections. The row functions hold it, so they can run after this mailbox
    // has changed or gone.
    const auto copy = std::make_shared<const SyntheticInbox>(withMutationsOf(mutatedRows));
    for (auto& section : sections) {
        // A section without rows is left out altogether, title included.
        if (section.arrivals.empty() && section.indices.empty()) continue;
        const auto taken = std::make_shared<const PracticeSection>(std::move(section));
        const auto rowCount = static_cast<ThreadSlice::Index>(taken->arrivals.size() + taken->indices.size());
        // Arrivals come first. With two arrivals and indices 4 and 8, row 1 is the second arrival
        // and row 3 is the summary of thread 8.
        ThreadSlice::RowFunction row = [copy, taken](ThreadSlice::Index k) {
            const auto position = static_cast<std::size_t>(k);
            if (position < taken->arrivals.size()) return taken->arrivals[position];
            return copy->summary(taken->indices[position - taken->arrivals.size()]);
        };
        snapshot.sections.push_back(
            ThreadSection{taken->id, std::string(title(taken->id)), ThreadSlice(rowCount, std::nullopt, std::move(row))});
    }
    return snapshot;
}

// The unread numbers cover the whole mailbox, while the stack counts and the Later count follow
// the given space.
SidebarSnapshot SyntheticInbox::sidebar(const std::optional<std::string>& spaceID) const {
    SidebarSnapshot snapshot;
    std::array<std::int64_t, kAccountCount> unreadByAccount{};
    // Has a slot for every space, also for those past kMaxSpaces, which the walk does not count;
    // theirs can rise only through arrivals.
    std::vector<std::int64_t> unreadBySpace(spaces.size(), 0);
    const std::optional<std::uint16_t> placeBit = spaceBit(spaceID);
    const std::size_t bitSpaces = std::min(spaces.size(), kMaxSpaces);

    const auto base = baseProfiles();
    auto walk = countWalk.current();
    // Everything the counting rules read is part of this comparison, as a walk made under other
    // settings would give other numbers.
    if (!walk || walk->base != base || walk->removedAccounts != removedAccounts || walk->placeBit != placeBit ||
        walk->bitSpaces != bitSpaces) {
        auto built = std::make_shared<CountWalk>(CountWalk{base, removedAccounts, placeBit, bitSpaces, {}});
        for (const Profile& p : base->profiles) built->add(built->counts, p, 1);
        walk = std::move(built);
        countWalk.store(walk);
    }
    // A copy, because the stored walk must go on describing the base without mutations.
    CountWalk::Counts counts = walk->counts;
    for (const auto& [index, m] : mutations) {
        if (index < 0 || index >= base->count) continue;
        const Profile& before = base->profiles[static_cast<std::size_t>(index)];
        // Removing the old profile and adding the new one needs no knowledge of what the mutation
        // did. An unread thread that gets snoozed first lowers allUnread, its account, its spaces
        // and its stack by one, then raises later by one.
        walk->add(counts, before, -1);
        walk->add(counts, mutated(before, m), 1);
    }
    snapshot.allUnreadCount = counts.allUnread;
    snapshot.laterCount = counts.later;
    std::copy(counts.unreadByAccount.begin(), counts.unreadByAccount.end(), unreadByAccount.begin());
    std::copy_n(counts.unreadBySpace.begin(), bitSpaces, unreadBySpace.begin());
    std::array<std::int64_t, 3> byStack = counts.byStack;
    // Arrivals are not among the base profiles, so they are added anew on each call. They never
    // touch the Later count, just as Later never lists them.
    for (const auto& arrival : arrivals) {
        const auto number = accountNumberOfID(arrival.id.accountID);
        if (number && isAccountRemoved(*number)) continue;
        if (arrival.isUnread) {
            ++snapshot.allUnreadCount;
            for (const auto& id : arrival.spaceIDs) {
                const int position = spaceIndex(id);
                // A space the mailbox does not know has a negative position and is passed over.
                if (position >= 0) ++unreadBySpace[static_cast<std::size_t>(position)];
            }
            if (number) ++unreadByAccount[static_cast<std::size_t>(*number)];
        }
        if (!spaceID || std::find(arrival.spaceIDs.begin(), arrival.spaceIDs.end(), *spaceID) != arrival.spaceIDs.end()) {
            ++byStack[static_cast<std::size_t>(arrival.stack)];
        }
    }
    // A stack without threads stays out of the counts.
    for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
        if (const auto n = byStack[static_cast<std::size_t>(stack)]; n != 0) snapshot.stackCounts[stack] = n;
    }

    // Until the list is ready the snapshot carries no spaces, though accounts and counts are
    // filled in all the same.
    if (std::holds_alternative<ListPhase::Ready>(phase.value)) {
        for (const int j : sidebarSpaceOrder()) {
            const auto position = static_cast<std::size_t>(j);
            const auto& id = spaces[position].id;
            const auto tint = spaceTints.find(id);
            // The separate name and icon lists take precedence and may be shorter than spaces;
            // past their end the space's own values are used.
            snapshot.spaces.push_back({id, position < spaceNames.size() ? spaceNames[position] : spaces[position].name,
                                       position < spaceIcons.size() ? spaceIcons[position] : spaces[position].icon,
                                       tint == spaceTints.end() ? SpaceTint::none : tint->second,
                                       unreadBySpace[position]});
        }
    }
    snapshot.accounts = accountSummaries();
    for (auto& summary : snapshot.accounts) {
        if (const auto number = accountNumberOfID(summary.id)) {
            // accountSummaries does not set the unread count, so it is filled in here.
            summary.unreadCount = unreadByAccount[static_cast<std::size_t>(*number)];
        }
    }
    snapshot.isOffline = isOffline;
    snapshot.syncProgress = SyncProgressSummary::idle();
    snapshot.allMailCount = 0;
    return snapshot;
}

// Lists the accounts in table order without the removed ones, so a position in the result is not
// an account number; callers look entries up by id.
std::vector<AccountSummary> SyntheticInbox::accountSummaries() const {
    std::vector<AccountSummary> accounts;
    for (int n = 0; n < kAccountCount; ++n) {
        if (isAccountRemoved(n)) continue;
        const Account& row = accountsTable[static_cast<std::size_t>(n)];
        AccountSummary summary;
        summary.id = std::string(row.id);
        summary.email = std::string(row.address);
        if (!row.shortLabel.empty()) summary.shortName = std::string(row.shortLabel);
        // The list of states may be shorter than the table; accounts past its end count as idle.
        summary.syncState = static_cast<std::size_t>(n) < accountStates.size() ? accountStates[static_cast<std::size_t>(n)]
                                                                              : AccountSyncState::idle;
        if (hasLongNames) {
            // Only the visible texts of these accounts change. The id stays as it is, so lookups
            // by id keep working.
            if (n == 1) summary.email = std::string(longStudioAddress);
            if (n == 5) summary.email = std::string(longShopAddress);
            if (n == 2) summary.shortName = std::string(longDeskLabel);
        }
        accounts.push_back(std::move(summary));
    }
    return accounts;
}

// Puts the spaces named in spaceOrder first and the remaining visible ones after them in their
// original order. With spaces a, b, c, d, c removed and the order d, c, d, the result is 3, 0, 1:
// c is not visible and the second d is already taken.
std::vector<int> SyntheticInbox::sidebarSpaceOrder() const {
    std::vector<int> visible;
    for (std::size_t j = 0; j < spaces.size(); ++j) {
        if (!removedSpaces.contains(spaces[j].id)) visible.push_back(static_cast<int>(j));
    }
    std::vector<int> order;
    // Indexed by position in spaces, not by position in visible.
    std::vector<bool> taken(spaces.size(), false);
    for (const auto& id : spaceOrder) {
        const auto found = std::find_if(visible.begin(), visible.end(), [&](int j) {
            return !taken[static_cast<std::size_t>(j)] && spaces[static_cast<std::size_t>(j)].id == id;
        });
        if (found == visible.end()) continue;
        taken[static_cast<std::size_t>(*found)] = true;
        order.push_back(*found);
    }
    for (const int j : visible) {
        if (!taken[static_cast<std::size_t>(j)]) order.push_back(j);
    }
    return order;
}

// Describes a space's rules as one line for each account or sender, and returns nothing for an
// unknown space.
std::vector<SpaceRuleSummary> SyntheticInbox::ruleSummaries(const std::string& spaceID) const {
    const int position = spaceIndex(spaceID);
    if (position < 0) return {};
    std::vector<SpaceRuleSummary> summaries;
    const auto accounts = accountSummaries();
    for (const auto& rule : spaces[static_cast<std::size_t>(position)].rules) {
        if (const auto* named = std::get_if<SyntheticSpace::Accounts>(&rule)) {
            for (const int n : named->accounts) {
                // Numbers outside the table and removed accounts are dropped, so a rule can end up
                // with fewer lines than it names.
                if (n < 0 || n >= kAccountCount || isAccountRemoved(n)) continue;
                const auto& id = accountsTable[static_cast<std::size_t>(n)].id;
                const auto summary = std::find_if(accounts.begin(), accounts.end(),
                                                  [&](const AccountSummary& account) { return account.id == id; });
                // The lookup finds an entry because accountSummaries leaves out just the removed
                // accounts, which were skipped above. Taking the address from the summary rather
                // than the table also brings in the long variants.
                summaries.push_back({SpaceRuleSummary::Kind::account, summary->email});
            }
        } else if (const auto* from = std::get_if<SyntheticSpace::Senders>(&rule); from && from->senders) {
            // A sender rule without an explicit list of senders adds no line, nor does a rule of
            // another kind.
            const auto& pool = senderPool(from->stack);
            for (const int n : *from->senders) {
                if (n < 0 || static_cast<std::size_t>(n) >= pool.size()) continue;
                summaries.push_back({SpaceRuleSummary::Kind::sender, pool[static_cast<std::size_t>(n)].email});
            }
        }
    }
    return summaries;
}

// Suggests senders whose address or name begins with the text, in stack and pool order, up to the
// limit.
std::vector<Participant> SyntheticInbox::senders(std::string_view text, int limit) const {
    std::vector<Participant> found;
    if (limit <= 0) return found;
    // Lowercased once here, as practiceNameMatches expects it.
    const std::string lowered = lowercased(trimSpacesAndTabs(text));
    for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
        for (const auto& candidate : senderPool(stack)) {
            // Tested before each candidate, so the result never exceeds the limit.
            if (static_cast<int>(found.size()) >= limit) return found;
            // An empty text takes every candidate, which yields the first senders of the pools. An
            // address matches only from its start, a name at any of its words.
            if (lowered.empty() || lowercased(candidate.email).starts_with(lowered) ||
                practiceNameMatches(candidate.name, lowered)) {
                found.push_back(candidate);
            }
        }
    }
    return found;
}

}  // namespace velmo
