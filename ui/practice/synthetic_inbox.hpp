#pragma once
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store/split_mix64.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/practice/inbox_scenario.hpp"
#include "ui/practice/synthetic_space.hpp"
#include "ui/practice/synthetic_thread.hpp"
#include "ui/practice/synthetic_thread_kind.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/space_rule_summary.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The practice mailbox: up to 50,000 threads that are never stored. A thread is its index; its
// profile and summary are computed on demand from the seed by keyed draws, so one value gives the
// same threads on every call, run and machine. Overrides fix chosen indices, mutations carry the
// practice actions' effects and arrivals are whole rows delivered from outside.
struct SyntheticInbox {
    using Date = ThreadSummary::Date;

    // Fixed properties of one index; an unset field keeps the generated value.
    struct Override {
        std::optional<std::string> subject{};
        std::optional<std::string> senderName{};
        std::optional<bool> isUnread{};
        std::optional<bool> hasAttachment{};
        std::optional<int> spaceCount{};  // member of the first `spaceCount` spaces
        std::optional<std::int64_t> messageCount{};
        std::optional<std::int64_t> participantCount{};
        std::optional<ThreadLocalState> localState{};
        std::optional<SyntheticThreadKind> kind{};  // a showcase thread of that kind
        std::optional<MessageBodyState> bodyState{};  // of every message of a generated thread

        bool operator==(const Override&) const = default;
    };

    // The effect of the user's practice actions on one index.
    struct Mutation {
        bool isUnread = false;
        bool isGone = false;  // out of every list: archived, trashed or otherwise out of the inbox
        std::optional<Date> snoozedUntil{};
        std::uint16_t spaces = 0;  // replaces the generated space bits
        ThreadLocalState localState = ThreadLocalState::synced;
        std::int64_t sentCount = 0;  // messages the holder sent in the thread
        std::optional<std::string> sentSnippet{};  // the text of the last of them
        bool isTrashed = false;

        bool operator==(const Mutation&) const = default;
    };

    // Space rules sorted for the profile: account rules as one bit set per account number, the
    // others as a list in space order and then rule order.
    struct Membership {
        struct ThreadRule {
            std::uint16_t bit = 0;
            SyntheticSpace::Rule kind{};
            bool operator==(const ThreadRule&) const = default;
        };

        std::array<std::uint16_t, 10> accounts{};
        std::vector<ThreadRule> threadRules{};

        Membership() = default;
        // Only the first 16 spaces take part.
        explicit Membership(const std::vector<SyntheticSpace>& spaces);

        bool operator==(const Membership&) const = default;
    };

    // What the generator decides about one index.
    struct Profile {
        StackKind stack = StackKind::mustSee;
        int account = 0;  // account number, 0 to 9
        bool isUnread = false;
        bool hasAttachment = false;
        bool isSnoozed = false;
        int sender = 0;  // index into the sender pool of the stack
        std::uint16_t spaces = 0;  // bit i: member of spaces[i]
        bool isGone = false;

        bool operator==(const Profile&) const = default;
    };

    // What a walk over every index built, kept between walks: each change would otherwise walk
    // 50,000 profiles again per observer. An entry keeps what it was built from and is rebuilt once
    // any of it differs; the mailbox's fields are set directly, so there is no setter to invalidate
    // it. Copies share the built entry; equality ignores it.
    template <class Built>
    class KeptWalk {
    public:
        using Entry = Built;

        KeptWalk() = default;
        KeptWalk(const KeptWalk& other) : entry_(other.current()) {}
        KeptWalk& operator=(const KeptWalk& other) {
            if (this != &other) {
                auto taken = other.current();
                std::lock_guard lock(mutex_);
                entry_ = std::move(taken);
            }
            return *this;
        }
        ~KeptWalk() = default;

        [[nodiscard]] std::shared_ptr<const Entry> current() const {
            std::lock_guard lock(mutex_);
            return entry_;
        }
        void store(std::shared_ptr<const Entry> entry) const {
            std::lock_guard lock(mutex_);
            entry_ = std::move(entry);
        }

        bool operator==(const KeptWalk&) const noexcept { return true; }

    private:
        mutable std::mutex mutex_{};
        mutable std::shared_ptr<const Entry> entry_{};
    };

    // The base profiles of every index, without mutations.
    struct BaseProfiles {
        std::uint64_t seed = 0;
        int count = 0;
        std::size_t spaceCount = 0;
        std::unordered_map<int, Override> overrides{};
        Membership membership{};
        std::vector<Profile> profiles{};
    };
    using ProfileMemo = KeptWalk<BaseProfiles>;
    // The generated indices whose base profiles pass a list's filters, and the sidebar's counts of
    // the base profiles: a change then decides again only the indices it mutated.
    struct ListWalk;
    struct CountWalk;

    // One practice account; account number n is row n of `accountsTable`.
    struct Account {
        std::string_view id;
        std::string_view address;
        std::string_view shortLabel;  // empty when the account has none
    };

    struct Template {
        std::string subject;
        std::string snippet;
    };

    static constexpr std::uint64_t kStandardSeed = 12603808;  // 0xC051A0
    static constexpr int kStandardCount = 50'000;
    static constexpr double kStandardGap = 1'860;  // 31 minutes: about 2.95 years in all
    static constexpr int kSmallCount = 180;
    static constexpr double kSmallGap = 9'360;  // 2 hours 36 minutes: about 19.5 days in all
    static constexpr std::size_t kMaxSpaces = 16;
    static constexpr int kAccountCount = 10;

    // The practice account holder, whose addresses are the accounts'.
    static constexpr std::string_view holderName = "Noor Halvorsen";
    // Stands for the holder in the needs-reply test.
    static constexpr std::string_view ownAddress = "noor.halvorsen@practice.invalid";
    // The one-click unsubscribe link of practice newsletters.
    static constexpr std::string_view leaveLink = "https://example.com/leave";
    // The long texts of long-names mode: account-2's address, account-6's address and account-3's
    // short label, and the long subject and sender name of the long-text scenario.
    static constexpr std::string_view longStudioAddress =
        "noor.halvorsen.design.direction.and.studio.operations.for.the.northern.region@lindenstudio-architecture."
        "example.com";
    static constexpr std::string_view longShopAddress =
        "noor.halvorsen.ceramics.workshop.orders.and.glazes@kilnandclay-handmade.example.com";
    static constexpr std::string_view longDeskLabel =
        "Linden Studio Architecture and Design, Copenhagen Office, Main Front Desk";
    static constexpr std::string_view longSubject =
        "Revised agenda, travel arrangements, room bookings and the full list of open questions for the planning "
        "workshop in Lisbon, including the notes from the last two calls and everything we still need to decide";
    static constexpr std::string_view longSenderName =
        "Maximiliane Theodora von Aldenburg-Rosenstein, Deputy Registrar for Graduate Admissions";

    static constexpr std::array<Account, kAccountCount> accountsTable = {{
        {"account-1", "noor.halvorsen@example.com", ""},
        {"account-2", "noor@lindenstudio.example.com", ""},
        {"account-3", "hello@lindenstudio.example.com", "Linden"},
        {"account-4", "noor@atelier-nord.example.com", "Atelier"},
        {"account-5", "invoices@lindenstudio.example.com", "Invoices"},
        {"account-6", "noor@kilnandclay.example.com", ""},
        {"account-7", "press@lindenstudio.example.com", "Press"},
        {"account-8", "noor@quietnotes.example.com", ""},
        {"account-9", "family@halvorsen.example.org", "Family"},
        {"account-10", "noor@lanterncinema.example.com", ""},
    }};

    // The domain of the sample people's addresses.
    static constexpr std::string_view sampleDomain = "example.com";
    // A sample person's participant: the address is the name lower-cased with every blank a dot,
    // at the sample domain.
    [[nodiscard]] static Participant samplePerson(std::string_view name);
    // The sender pools of must-see (P1 to P24), FYI (S1 to S10) and low-priority (N1 to N10) threads.
    [[nodiscard]] static const std::vector<Participant>& people();
    [[nodiscard]] static const std::vector<Participant>& services();
    [[nodiscard]] static const std::vector<Participant>& newsletters();
    [[nodiscard]] static const std::vector<Participant>& senderPool(StackKind stack);
    // The subject and snippet templates of a stack.
    [[nodiscard]] static const std::vector<Template>& templates(StackKind stack);
    // The five spaces every scenario starts with: Work, Personal, Atelier, Lisbon trip, Taxes 2026.
    [[nodiscard]] static const std::vector<SyntheticSpace>& sampleSpaces();

    // The value k × the golden gamma that key k mixes into a draw.
    [[nodiscard]] static constexpr std::uint64_t keyConstant(std::uint64_t key) noexcept {
        return key * SplitMix64::kGoldenGamma;
    }
    // The account number of a share 0 to 99: 34 and 22 in 100 for the first two accounts, the rest
    // spread over the other eight (integer division).
    [[nodiscard]] static constexpr int accountNumber(int share) noexcept {
        return share < 34 ? 0 : share < 56 ? 1 : 2 + (8 * share - 448) / 44;
    }
    // The keyed draw of one choice about a thread index; all products wrap at 64 bits.
    [[nodiscard]] std::uint64_t draw(int index, std::uint64_t key) const noexcept {
        const std::uint64_t thread = static_cast<std::uint64_t>(index) * 0x100000001b3ULL;  // FNV prime
        return SplitMix64::mix(thread ^ seed ^ keyConstant(key));
    }

    int count = 0;
    Date now{};
    double gap = 0;  // seconds between neighbouring indices
    std::uint64_t seed = kStandardSeed;
    std::unordered_map<int, Override> overrides{};
    std::unordered_map<int, Mutation> mutations{};
    std::vector<AccountSyncState> accountStates{};  // by account number; missing ones are idle
    std::vector<SyntheticSpace> spaces{};  // in creation order
    std::vector<Icon> spaceIcons{};  // of spaces[i]
    std::unordered_map<std::string, SpaceTint> spaceTints{};  // missing: none
    std::vector<std::string> spaceNames{};  // the sidebar's names of spaces[i]
    std::vector<std::string> spaceOrder{};  // the user's sidebar order; may name only some
    std::set<std::string> removedSpaces{};
    Membership membership{};
    ListPhase phase = ListPhase::ready(false);
    bool isOffline = false;
    bool hasLongNames = false;
    std::vector<ThreadSummary> arrivals{};  // in delivery order
    std::uint16_t removedAccounts = 0;  // bit n: account number n is removed
    ProfileMemo profileMemo{};
    KeptWalk<ListWalk> listWalk{};
    KeptWalk<CountWalk> countWalk{};

    SyntheticInbox() = default;
    // The mailbox of a developer scenario, its dates counted back from `now`: the sample spaces, the
    // standard seed and the scenario's size, state and overrides.
    SyntheticInbox(InboxScenario scenario, Date now);

    // The generated profile with the index's override, without its mutation.
    [[nodiscard]] Profile baseProfile(int index) const;
    // The base profile with the index's mutation: what lists, counts and summaries use.
    [[nodiscard]] Profile profile(int index) const;
    // `profile` of every index, in index order, from the memo of base profiles.
    [[nodiscard]] std::vector<Profile> profiles() const;
    // `baseProfile` of every index, in index order, built once per change of what decides them.
    [[nodiscard]] std::shared_ptr<const BaseProfiles> baseProfiles() const;
    // The profile with the mutation's effect on it.
    [[nodiscard]] static Profile mutated(Profile profile, const Mutation& mutation) noexcept;
    // The generated date of the thread's newest message.
    [[nodiscard]] Date date(int index) const;
    [[nodiscard]] ThreadSummary generatedSummary(int index, const Profile& profile) const;
    // The messages the holder sent in the practice mailbox, added to a summary.
    [[nodiscard]] ThreadSummary applySentMail(ThreadSummary summary, int index) const;
    // The row every list and reader shows for the index.
    [[nodiscard]] ThreadSummary summary(int index) const;

    // Thread content, computed on demand from the seed and never stored. The caller keeps the index
    // inside the mailbox.
    [[nodiscard]] SyntheticThread thread(int index) const;
    // The generated conversation of a must-see thread: messages alternating with the holder when
    // the summary includes the holder, each quoting its predecessor one level deep.
    [[nodiscard]] SyntheticThread conversation(const ThreadSummary& summary, int index, const Participant& me) const;
    // The one automated mail of an FYI (service message) or low-priority (newsletter) thread.
    [[nodiscard]] SyntheticThread automatedMail(const ThreadSummary& summary, int index, const Profile& profile,
                                                const Participant& me) const;
    // The holder with the address of the profile's account.
    [[nodiscard]] static Participant holder(const Profile& profile);

    // The list row of given content for the index, so that row and reading pane agree.
    [[nodiscard]] ThreadSummary summary(const std::string& subject, const std::vector<SyntheticThread::Message>& messages,
                                        int index) const;
    // The opened thread "thread-N" with message ids "message-N-k" (k = 0 oldest) and attachment ids
    // "file-j"; a body state given for a message id replaces the message's own. None for an id that
    // names no thread of the mailbox.
    [[nodiscard]] std::optional<ThreadDetail> detail(const ThreadID& id,
                                                     const std::map<std::string, MessageBodyState>& bodyStates = {}) const;
    // The PNG bytes of an inline image that the thread's content references by content id.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> inlineImage(std::string_view contentID,
                                                                       std::string_view threadID) const;
    // The thread index that a practice thread id ("thread-" and a decimal number) names inside the
    // mailbox.
    [[nodiscard]] std::optional<int> threadIndex(std::string_view threadID) const noexcept;

    // Reads over the whole mailbox. Each walks every index's profile and keeps only indices; rows
    // are built when asked for, from a copy of the mailbox taken with the snapshot.
    //
    // Whether the thread waits for the holder's answer: never when snoozed, without participants
    // or older than 30 days before `now`.
    [[nodiscard]] bool needsReply(const ThreadSummary& summary) const;
    // Arrivals first, then generated threads newest first, in sections by stack or Later.
    [[nodiscard]] ThreadListSnapshot listSnapshot(const ThreadQuery& query) const;
    // Counts for the place of the given space (none outside a space).
    [[nodiscard]] SidebarSnapshot sidebar(const std::optional<std::string>& spaceID) const;
    // The accounts not removed, in account order, without unread counts.
    [[nodiscard]] std::vector<AccountSummary> accountSummaries() const;
    // Indices into `spaces` in sidebar order: those `spaceOrder` names first, then the others,
    // removed spaces left out.
    [[nodiscard]] std::vector<int> sidebarSpaceOrder() const;
    // The space's account and sender rules as the settings list them.
    [[nodiscard]] std::vector<SpaceRuleSummary> ruleSummaries(const std::string& spaceID) const;
    // Sample senders whose address, name or a word of the name begins with the text, in pool order.
    [[nodiscard]] std::vector<Participant> senders(std::string_view text, int limit) const;

    // Whether a generated thread counts as sent mail: the holder sent in it here, or its row
    // includes the holder (a must-see conversation), decided without building the row.
    [[nodiscard]] bool sentScopeIncludes(int index, StackKind stack) const;
    // The position of the thread's subject and snippet in its stack's template table.
    [[nodiscard]] std::size_t templateIndex(int index, StackKind stack) const;

    // The ids of the profile's spaces in space order, removed spaces left out.
    [[nodiscard]] std::vector<std::string> spaceIDs(const Profile& profile) const;
    [[nodiscard]] std::optional<std::uint16_t> spaceBit(const std::optional<std::string>& id) const;
    [[nodiscard]] static std::uint16_t spaceBit(int index) noexcept;
    // The row of `accountsTable` with that id.
    [[nodiscard]] static std::optional<int> accountNumberOfID(std::string_view accountID) noexcept;
    [[nodiscard]] bool isAccountRemoved(int account) const noexcept { return isAccountRemoved(removedAccounts, account); }
    // Whether bit `account` of a removed-accounts mask is set.
    [[nodiscard]] static bool isAccountRemoved(std::uint16_t removed, int account) noexcept {
        return account >= 0 && account < 16 && (removed & (1U << account)) != 0;
    }

    // An id that no space has changes nothing.
    void setIcon(Icon icon, const std::string& spaceID);
    // The space stays in `spaces` but leaves ids, the sidebar and the order.
    void removeSpace(const std::string& spaceID);
    // An id outside the accounts table changes nothing.
    void removeAccount(const std::string& accountID);
    // After the owner replaced `spaces`: keeps the first 16 and rebuilds what follows from them.
    void adoptSpaces();
    // Indices 0, 1 and 2 become the guide threads unless they already have an override.
    void placeGuideThreads();

    bool operator==(const SyntheticInbox&) const = default;

private:
    [[nodiscard]] int spaceIndex(const std::string& id) const;
    // A copy with the mutations of the indices alone, for the rows of a snapshot, which read only
    // their own: copying every mutation per snapshot, and freeing them wherever the last row went,
    // cost more than the snapshot's walk with 11,000 changed threads. Every other field is copied,
    // so a new field is copied there too.
    [[nodiscard]] SyntheticInbox withMutationsOf(const std::vector<int>& indices) const;
};

}  // namespace velmo
