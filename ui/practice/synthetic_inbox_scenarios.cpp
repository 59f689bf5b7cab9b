/*
 * Sets up a practice mailbox for one scenario. The constructor starts from the sample spaces,
 * picks a thread count and the gap between threads, and then changes only what the scenario shows:
 * overrides keyed by thread index, the list phase, the account states or the space names. The
 * helpers above it return ready-made override maps, so threads they do not name keep their
 * generated content.
 */
#include <string>
#include <utility>
#include <vector>

#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

using Override = SyntheticInbox::Override;

// Keys are thread indexes, so these six states appear on the six newest threads. Fields left out
// of an entry keep the defaults of `Override`; entries 3 and 4 alone set a local state.
std::unordered_map<int, Override> rowStateOverrides() {
    return {
        {0, {.isUnread = true, .hasAttachment = false, .spaceCount = 0}},
        {1, {.isUnread = false, .hasAttachment = false, .spaceCount = 0}},
        {2, {.isUnread = true, .hasAttachment = true, .spaceCount = 1}},
        {3, {.isUnread = false, .hasAttachment = false, .spaceCount = 0, .localState = ThreadLocalState::pending}},
        {4, {.isUnread = true, .hasAttachment = false, .spaceCount = 0, .localState = ThreadLocalState::failed}},
        {5, {.isUnread = false, .hasAttachment = true, .spaceCount = 4}},
    };
}

// Stretches one text at a time before both together: thread 0 has the long subject, thread 1 the
// long sender, and thread 2 both of them plus an attachment and four spaces.
std::unordered_map<int, Override> longTextOverrides() {
    const std::string subject(SyntheticInbox::longSubject);
    const std::string sender(SyntheticInbox::longSenderName);
    return {
        {0, {.subject = subject, .isUnread = true, .spaceCount = 0}},
        {1, {.senderName = sender, .isUnread = false, .hasAttachment = true, .spaceCount = 0}},
        {2, {.subject = subject, .senderName = sender, .isUnread = true, .hasAttachment = true, .spaceCount = 4}},
    };
}

}  // namespace

// The lambda runs once, on the first call, and later calls return the same vector. Initialisation
// of a local static is thread-safe in C++.
const std::vector<SyntheticSpace>& SyntheticInbox::sampleSpaces() {
    static const std::vector<SyntheticSpace> spaces = [] {
        const struct {
            const char* id;
            const char* name;
            Icon icon;
            std::set<int> accounts;
        } table[] = {
            {"space-1", "Work", Icon::mailbox, {1, 2, 4, 6}},
            {"space-2", "Personal", Icon::mail, {0, 8}},
            {"space-3", "Atelier", Icon::compose, {3, 5}},
            {"space-4", "Lisbon trip", Icon::send, {}},
            {"space-5", "Taxes 2026", Icon::archive, {}},
        };
        std::vector<SyntheticSpace> result;
        for (const auto& row : table) {
            SyntheticSpace space{row.id, row.name, row.icon, {}};
            // An empty account set adds no rule at all, which leaves the last two spaces without
            // rules until the lines below.
            if (!row.accounts.empty()) space.rules.emplace_back(SyntheticSpace::Accounts{row.accounts});
            result.push_back(std::move(space));
        }
        // Positions 3 and 4 mean the fourth and fifth table rows, so reordering the table would
        // hand these rules to other spaces.
        result[3].rules.emplace_back(SyntheticSpace::Sample{3, 40, std::nullopt});
        // The tax senders: S1's bank statements and S9's insurance documents.
        result[4].rules.emplace_back(SyntheticSpace::Senders{StackKind::fyi, std::set<int>{0, 8}});
        result[4].rules.emplace_back(SyntheticSpace::Sample{2, 48, StackKind::fyi});
        return result;
    }();
    return spaces;
}

SyntheticInbox::SyntheticInbox(InboxScenario scenario, Date now) : now(now), spaces(sampleSpaces()) {
    adoptSpaces();
    // The standard mailbox is complete here and never reaches the switch; its case label below
    // only keeps the switch exhaustive.
    if (scenario == InboxScenario::standard) {
        count = kStandardCount;
        gap = kStandardGap;
        return;
    }
    count = kSmallCount;
    gap = kSmallGap;
    switch (scenario) {
        case InboxScenario::standard:
        case InboxScenario::small:
        case InboxScenario::endOfList:
            break;
        case InboxScenario::rowStates:
            overrides = rowStateOverrides();
            break;
        case InboxScenario::empty:
            count = 0;
            break;
        case InboxScenario::firstSync:
            count = 0;
            phase = ListPhase::firstSync();
            accountStates.assign(kAccountCount, AccountSyncState::initial);
            break;
        case InboxScenario::loadingMore:
            phase = ListPhase::ready(true);
            break;
        case InboxScenario::partial:
            overrides = {{0, {.kind = SyntheticThreadKind::partial}}};
            break;
        case InboxScenario::offline:
            isOffline = true;
            overrides = {{0, {.bodyState = MessageBodyState::none}}};
            break;
        case InboxScenario::error:
            count = 0;
            phase = ListPhase::failed();
            accountStates.assign(kAccountCount, AccountSyncState::error);
            break;
        case InboxScenario::reauth:
            // States go by account position: account 0 is idle and account 1 needs to sign in
            // again.
            accountStates = {AccountSyncState::idle, AccountSyncState::needsReauth};
            break;
        case InboxScenario::longText:
            hasLongNames = true;
            // Positions 0 and 3 are "Work" and "Lisbon trip" in the sample table. Search prefers
            // these names to the names in `spaces`.
            spaceNames[0] = "Work and everything around the studio";
            spaceNames[3] = "Lisbon planning workshop, spring 2027";
            overrides = longTextOverrides();
            break;
        case InboxScenario::largeThread:
            overrides = {{0, {.kind = SyntheticThreadKind::largeThread}}};
            break;
        case InboxScenario::threads: {
            int index = 0;
            // Gives thread 0 the first kind, thread 1 the second and so on, so a new enum case
            // gets a thread without a change here.
            for (const auto kind : allCases<SyntheticThreadKind>()) overrides.emplace(index++, Override{.kind = kind});
            break;
        }
    }
}

}  // namespace velmo
