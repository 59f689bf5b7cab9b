/*
 * Pins down a generated mailbox in which a thread's content follows from its index together with
 * the inbox's seed, settings and spaces. The tests mostly start from one fixed mailbox, ask
 * profile() for a thread's stack, account, sender and space bits, then pass that profile with the
 * same index to generatedSummary() for the full row. Overrides and mutations are stored per index:
 * overrides shape the base profile, and mutations are laid over it. Many expectations are exact
 * counts or texts, so a change to the drawing shows up here as a failure.
 */
#include "ui/practice/synthetic_inbox.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/temporary_directory.hpp"
#include "tools/test-main/this_test_again.hpp"
#include "ui/practice/synthetic_conversation_texts.hpp"

namespace velmo {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// The seed is left at its default, and the exact counts and texts expected below hold for that
// seed with this count and these spaces. Changing a value here means working out those
// expectations again.
SyntheticInbox standardInboxForTests(std::vector<SyntheticSpace> spaces = SyntheticInbox::sampleSpaces()) {
    SyntheticInbox inbox;
    inbox.count = 50'000;
    // The gap is in seconds, so threads lie 31 minutes apart on average and 50,000 of them reach
    // back almost three years.
    inbox.gap = 1'860;
    // A fixed moment instead of the system clock keeps dates and snooze times the same on every
    // run.
    inbox.now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + hours(9);
    inbox.spaces = std::move(spaces);
    // Must follow the assignment: it cuts the list to sixteen and rebuilds the icons, names and
    // membership from it. Without it, profiles would be matched against the membership of the
    // earlier spaces.
    inbox.adoptSpaces();
    return inbox;
}

std::vector<SyntheticSpace> numberedSpacesForInboxTests(int count) {
    std::vector<SyntheticSpace> spaces;
    for (int j = 0; j < count; ++j) {
        const std::string number = std::to_string(j + 1);
        // Account numbers are zero-based and repeat after ten, so "space-1" and "space-11" both
        // take the threads of account 0.
        spaces.push_back({"space-" + number, "Space " + number, Icon::label, {SyntheticSpace::Accounts{{j % 10}}}});
    }
    return spaces;
}

// Every field, dates as clock ticks, so that two renderings are equal exactly when the rows are.
std::string renderedSummary(const ThreadSummary& summary) {
    std::ostringstream out;
    out << summary.id.accountID << '|' << summary.id.threadID << '|' << summary.subject << '|' << summary.snippet << '|';
    for (const auto& person : summary.participants) out << person.name << '<' << person.email << ">,";
    out << '|' << summary.includesMe << summary.isLastFromMe << '|' << summary.lastDate.time_since_epoch().count()
        << '|' << summary.messageCount << '|' << summary.isUnread << '|' << rawValue(summary.stack) << '|'
        << summary.hasAttachment << '|';
    for (const auto& id : summary.spaceIDs) out << id << ',';
    // A missing snooze date is written as -1, so it still fills its column and differs from any
    // later date.
    out << '|' << (summary.snoozedUntil ? summary.snoozedUntil->time_since_epoch().count() : -1) << '|'
        << static_cast<int>(summary.localState) << '|' << summary.canUnsubscribe << '\n';
    return out.str();
}

std::string renderedMailbox(const SyntheticInbox& inbox) {
    std::string text;
    // Every 25th thread is enough of a sample: 2,000 rows from the standard 50,000.
    for (int i = 0; i < inbox.count; i += 25) text += renderedSummary(inbox.generatedSummary(i, inbox.profile(i)));
    return text;
}

TEST(SyntheticInbox, DrawsAreSplitMix64OutputsOfTheKeyedValue) {
    // Seed 0 at index 0, and index 1 with the seed that cancels its FNV product by XOR, both draw
    // mix(k x gamma): the published outputs of SplitMix64 started at 0.
    constexpr std::uint64_t published[] = {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL,
                                           0xf88bb8a8724c81ecULL, 0x1b39896a51a8749bULL};
    SyntheticInbox atZero;
    atZero.seed = 0;
    SyntheticInbox cancelled;
    cancelled.seed = 0x100000001b3ULL;
    for (std::uint64_t key = 1; key <= 5; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(atZero.draw(0, key), published[key - 1]);
        EXPECT_EQ(cancelled.draw(1, key), published[key - 1]);
    }
    // At index 0 the product is 0, so this seed is no longer cancelled and the draw must leave the
    // published sequence. This shows that the index really enters the value.
    EXPECT_NE(cancelled.draw(0, 1), published[0]);

    // Each constant is the key times the constant of key 1, kept to 64 bits. For key 2, doubling
    // 0x9e3779b97f4a7c15 gives 0x13c6ef372fe94f82a, and dropping the carry leaves
    // 0x3c6ef372fe94f82a.
    const struct {
        std::uint64_t key, constant;
    } constants[] = {
        {1, 0x9e3779b97f4a7c15}, {2, 0x3c6ef372fe94f82a},  {3, 0xdaa66d2c7ddf743f},  {4, 0x78dde6e5fd29f054},
        {6, 0xb54cda58fbbee87e}, {7, 0x538454127b096493},  {8, 0xf1bbcdcbfa53e0a8},  {9, 0x8ff34785799e5cbd},
        {10, 0x2e2ac13ef8e8d8d2}, {11, 0xcc623af8783354e7}, {12, 0x6a99b4b1f77dd0fc}, {21, 0xfa8cfc37711c2db9},
    };
    for (const auto& c : constants) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SyntheticInbox::keyConstant(c.key), c.constant);
    }
}

TEST(SyntheticInbox, StandardMailboxSplitsIntoItsStacksAndAccounts) {
    const SyntheticInbox inbox = standardInboxForTests();
    std::array<int, 3> stacks{};
    int snoozed = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto profile = inbox.profile(i);
        ++stacks[static_cast<std::size_t>(profile.stack)];
        if (profile.isSnoozed) ++snoozed;
        // The sender is a position in the pool of the thread's own stack, so it has to stay below
        // that pool's size, not the size of another one.
        ASSERT_LT(profile.sender, static_cast<int>(SyntheticInbox::senderPool(profile.stack).size()));
    }
    // The three counts add up to 50,000. They are exact because the draws are deterministic, so no
    // tolerance is needed.
    EXPECT_EQ(stacks, (std::array<int, 3>{7'049, 15'137, 27'814}));
    EXPECT_EQ(snoozed, 127);

    std::array<int, 10> accounts{};
    // Walks through all hundred shares, so each account's count is also its percentage: 34 for the
    // first, 22 for the second, and 5 or 6 for each of the other eight.
    for (int share = 0; share < 100; ++share) ++accounts[static_cast<std::size_t>(SyntheticInbox::accountNumber(share))];
    EXPECT_EQ(accounts, (std::array<int, 10>{34, 22, 6, 5, 6, 5, 6, 5, 6, 5}));
}

TEST(SyntheticInbox, FirstThreadsOfTheStandardMailbox) {
    const SyntheticInbox inbox = standardInboxForTests();
    const auto first = inbox.generatedSummary(0, inbox.profile(0));
    // Account IDs count from 1 while profile accounts count from 0, so "account-1" is account 0.
    // Thread IDs use the index unchanged.
    EXPECT_EQ(first.id, (ThreadID{"account-1", "thread-0"}));
    EXPECT_EQ(first.stack, StackKind::low);
    EXPECT_FALSE(first.isUnread);
    EXPECT_EQ(first.messageCount, 1);
    EXPECT_EQ(first.participants, std::vector<Participant>{SyntheticInbox::newsletters()[3]});
    EXPECT_EQ(first.subject, "Autumn layers are here");
    EXPECT_EQ(first.snippet, "New colours in wool and cotton, made to last more than one season.");
    EXPECT_EQ(first.spaceIDs, std::vector<std::string>{"space-2"});
    EXPECT_TRUE(first.canUnsubscribe);
    EXPECT_FALSE(first.includesMe);

    const auto second = inbox.generatedSummary(1, inbox.profile(1));
    EXPECT_EQ(second.id, (ThreadID{"account-3", "thread-1"}));
    EXPECT_EQ(second.stack, StackKind::mustSee);
    EXPECT_FALSE(second.isUnread);
    EXPECT_EQ(second.messageCount, 1);
    // This sender is drawn. Once index 1 has an override, the sender comes from the index instead
    // and is person 1.
    EXPECT_EQ(second.participants, std::vector<Participant>{SyntheticInbox::people()[14]});
    EXPECT_EQ(second.subject, "Signed copy attached");
    EXPECT_EQ(second.spaceIDs, std::vector<std::string>{"space-1"});
    EXPECT_FALSE(second.canUnsubscribe);
    EXPECT_EQ(second.localState, ThreadLocalState::synced);
    EXPECT_EQ(second.snoozedUntil, std::nullopt);
}

TEST(SyntheticInbox, DatesFallWithTheIndexWithinTheirGaps) {
    const SyntheticInbox inbox = standardInboxForTests();
    // Even the newest thread is at least four minutes old, so no thread is dated in the future.
    EXPECT_LE(inbox.date(0), inbox.now - seconds(240));
    for (int i = 1; i < inbox.count; ++i) {
        const std::chrono::duration<double> apart = inbox.date(i - 1) - inbox.date(i);
        // With a gap of 1,860 seconds, neighbours lie between 372 and 3,348 seconds apart. The
        // lower bound is above zero, so dates strictly fall and sorting by date gives the index
        // order.
        ASSERT_GE(apart.count(), 0.2 * inbox.gap) << i;
        ASSERT_LE(apart.count(), 1.8 * inbox.gap) << i;
    }
}

TEST(SyntheticInbox, SnoozedThreadsWakeOneToHundredTwentyHoursAfterNow) {
    const SyntheticInbox inbox = standardInboxForTests();
    int seen = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto profile = inbox.profile(i);
        if (!profile.isSnoozed) continue;
        ++seen;
        const auto until = inbox.generatedSummary(i, profile).snoozedUntil;
        ASSERT_TRUE(until.has_value()) << i;
        EXPECT_GE(*until, inbox.now + hours(1));
        EXPECT_LE(*until, inbox.now + hours(120));
        // The wake time is a whole number of hours after now, not a full hour on the clock; the
        // two agree here only because now is 9:00 exactly.
        EXPECT_EQ((*until - inbox.now) % hours(1), hours(0));
    }
    // Guards against a loop that skips every thread and so passes without checking anything.
    EXPECT_GT(seen, 0);
}

TEST(SyntheticInbox, GivesTheSameSummariesInAnotherProcess) {
    SyntheticInbox inbox = standardInboxForTests();
    inbox.overrides[5] = {.subject = "Fixed", .messageCount = 4, .participantCount = 3};
    inbox.mutations[7] = {.isUnread = true, .spaces = 0b101, .sentCount = 1};
    const std::string rendered = renderedMailbox(inbox);
    // Rendering twice in one process comes first, so a failure here points to state that changes
    // while reading, not to a difference between processes.
    EXPECT_EQ(renderedMailbox(inbox), rendered);

    // Run as the child: compare with what the parent wrote.
    if (const char* expected = std::getenv("VELMO_SYNTHETIC_INBOX_EXPECTED")) {
        std::ifstream file(expected, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, rendered);
        return;
    }
    TemporaryDirectory folder;
    const auto expectedPath = folder.file("expected.txt");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the child opens the file. Both sides use binary mode to keep line ends unchanged.
    std::ofstream(expectedPath, std::ios::binary) << rendered;

    const pid_t child = startThisTestAgain({"VELMO_SYNTHETIC_INBOX_EXPECTED=" + expectedPath.string()});
    // The child reports a mismatch through its exit status, so 0 means that its own rendering
    // equalled the file.
    EXPECT_EQ(waitForThisTestAgain(child), 0) << "the other process rendered other summaries";
}

TEST(SyntheticInbox, AnOverrideMakesAMustSeeThreadOfTheFirstAccount) {
    SyntheticInbox inbox = standardInboxForTests();
    // Thread 0 must start in another stack, otherwise the move to mustSee would prove nothing.
    ASSERT_EQ(inbox.profile(0).stack, StackKind::low);
    // These indices test both ends of the mailbox and the wrap of the 24 people: 23 takes the last
    // person, 24 the first again, and 49,999 takes person 7.
    for (const int index : {0, 23, 24, 49'999}) {
        SCOPED_TRACE(index);
        // An empty override is enough: its presence at the index makes the thread a mustSee one,
        // whichever fields are set.
        inbox.overrides[index] = {};
        const auto profile = inbox.profile(index);
        EXPECT_EQ(profile.stack, StackKind::mustSee);
        EXPECT_EQ(profile.account, 0);
        EXPECT_FALSE(profile.isSnoozed);
        const auto summary = inbox.generatedSummary(index, profile);
        EXPECT_EQ(summary.id.accountID, "account-1");
        EXPECT_EQ(summary.participants.front(), SyntheticInbox::people()[static_cast<std::size_t>(index % 24)]);
    }
    // Only the name is replaced. The email still comes from the person picked by the index, here
    // person 0.
    inbox.overrides[0] = {.senderName = "Someone Else"};
    const auto renamed = inbox.generatedSummary(0, inbox.profile(0)).participants.front();
    EXPECT_EQ(renamed.name, "Someone Else");
    EXPECT_EQ(renamed.email, SyntheticInbox::people()[0].email);
}

TEST(SyntheticInbox, ShowcaseKindsSetReadAndAttachmentUnlessTheOverrideDoes) {
    SyntheticInbox inbox = standardInboxForTests();
    // Kinds in this set start out read and all others unread. The next set does the same for
    // attachments, and a kind may be in both.
    const std::set<SyntheticThreadKind> read = {SyntheticThreadKind::englishReplies, SyntheticThreadKind::attachments,
                                                SyntheticThreadKind::inlineImages, SyntheticThreadKind::ownDarkScheme};
    const std::set<SyntheticThreadKind> withFiles = {SyntheticThreadKind::germanReplies, SyntheticThreadKind::attachments,
                                                     SyntheticThreadKind::invitation, SyntheticThreadKind::longText};
    // A new kind changes this number, which calls for a decision on whether it belongs in the two
    // sets above.
    ASSERT_EQ(allCases<SyntheticThreadKind>().size(), 18U);
    for (const auto kind : allCases<SyntheticThreadKind>()) {
        SCOPED_TRACE(rawValue(kind));
        inbox.overrides[3] = {.kind = kind};
        // The base profile holds the override but no mutations, which is the level where kinds set
        // their defaults.
        const auto profile = inbox.baseProfile(3);
        EXPECT_EQ(profile.isUnread, !read.contains(kind));
        EXPECT_EQ(profile.hasAttachment, withFiles.contains(kind));
        EXPECT_EQ(profile.stack, StackKind::mustSee);
        // Both fields are set to the opposite of the kind's default. For englishReplies, read by
        // default, the override asks for unread, so the result can only come from the override.
        inbox.overrides[3] = {.isUnread = read.contains(kind), .hasAttachment = !withFiles.contains(kind), .kind = kind};
        EXPECT_EQ(inbox.baseProfile(3).isUnread, read.contains(kind));
        EXPECT_EQ(inbox.baseProfile(3).hasAttachment, !withFiles.contains(kind));
    }
}

TEST(SyntheticInbox, SpaceCountTakesTheFirstSpaces) {
    const struct {
        const char* name;
        int spaces;
        // Zero and no value differ: 0 takes the thread out of every space, while no value keeps
        // the spaces it already had.
        std::optional<int> spaceCount;
        std::uint16_t expected;
    } cases[] = {
        {"none of them", 5, 0, 0},
        {"the first two", 5, 2, 0b11},
        {"no more than there are", 5, 9, 0b11111},
        {"all sixteen", 16, 16, 0xffff},
        {"only sixteen of twenty take part", 20, 20, 0xffff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticInbox inbox = standardInboxForTests(numberedSpacesForInboxTests(c.spaces));
        inbox.overrides[1] = {.spaceCount = c.spaceCount};
        // The mask has its lowest bits set, one for each space up to the smaller of the count and
        // the spaces present. A count of 9 with 5 spaces gives 0b11111, not nine bits.
        EXPECT_EQ(inbox.profile(1).spaces, c.expected);
        EXPECT_EQ(inbox.spaceIDs(inbox.profile(1)).size(), static_cast<std::size_t>(std::popcount(c.expected)));
    }
    // Without a count the thread keeps the spaces of its generated account: index 1 was account-3's.
    SyntheticInbox inbox = standardInboxForTests();
    inbox.overrides[1] = {.subject = "Kept"};
    EXPECT_EQ(inbox.profile(1).spaces, SyntheticInbox::spaceBit(0));
}

TEST(SyntheticInbox, OnlyConversationsGetReplyPrefixAndTheHolder) {
    const SyntheticInbox inbox = standardInboxForTests();
    int conversations = 0;
    int answeredLast = 0;
    for (int i = 0; i < 5'000; ++i) {
        const auto summary = inbox.generatedSummary(i, inbox.profile(i));
        const bool replied = summary.subject.starts_with("Re: ");
        // The message count decides what is a conversation. A single message gets neither the "Re:
        // " prefix nor the mailbox holder.
        if (summary.messageCount < 2) {
            ASSERT_FALSE(replied) << i;
            ASSERT_FALSE(summary.includesMe || summary.isLastFromMe) << i;
            continue;
        }
        ++conversations;
        ASSERT_EQ(summary.stack, StackKind::mustSee) << i;
        ASSERT_TRUE(replied) << i;
        ASSERT_LE(summary.messageCount, 8) << i;
        // If the last message is from the holder, the holder must also be among those taking part;
        // the reverse need not hold.
        ASSERT_TRUE(summary.includesMe || !summary.isLastFromMe) << i;
        ASSERT_LE(summary.participants.size(), 3U) << i;
        if (summary.isLastFromMe) {
            ++answeredLast;
            // When the holder wrote last, the snippet has to be one of the holder's replies, not
            // the text of the thread's template.
            const auto& replies = SyntheticConversationTexts::ownReplies;
            EXPECT_NE(std::find(replies.begin(), replies.end(), summary.snippet), replies.end()) << i;
        }
    }
    EXPECT_GT(conversations, 0);
    EXPECT_GT(answeredLast, 0);

    SyntheticInbox overridden = standardInboxForTests();
    // Several people on a single message do not make a conversation: the prefix and the holder
    // depend on the number of messages, not of participants.
    overridden.overrides[1] = {.messageCount = 1, .participantCount = 4};
    const auto single = overridden.generatedSummary(1, overridden.profile(1));
    EXPECT_FALSE(single.subject.starts_with("Re: "));
    EXPECT_FALSE(single.includesMe);
    // Extra people follow the sender five places apart in the people pool.
    ASSERT_EQ(single.participants.size(), 4U);
    // Thread 1 starts at person 1, so the extra people are 6, 11 and 16. The remainder keeps the
    // position inside the pool of 24.
    for (std::size_t j = 1; j < 4; ++j) EXPECT_EQ(single.participants[j], SyntheticInbox::people()[(1 + 5 * j) % 24]);

    overridden.overrides[1] = {.subject = "Exactly this", .messageCount = 6};
    const auto subject = overridden.generatedSummary(1, overridden.profile(1));
    // A subject from an override is used word for word, without "Re: " even though the thread has
    // six messages.
    EXPECT_EQ(subject.subject, "Exactly this");
    EXPECT_EQ(subject.messageCount, 6);
}

TEST(SyntheticInbox, MutationsShowInProfileAndSummary) {
    SyntheticInbox inbox = standardInboxForTests();
    const auto until = inbox.now + hours(30);
    // The override and the mutation disagree on the local state on purpose; the summary must show
    // the mutation's pending.
    inbox.overrides[1] = {.localState = ThreadLocalState::failed};
    inbox.mutations[1] = {.isUnread = true, .isGone = true, .snoozedUntil = until, .spaces = 0b10100,
                          .localState = ThreadLocalState::pending, .sentCount = 2, .sentSnippet = "On my way."};
    const auto base = inbox.baseProfile(1);
    const auto profile = inbox.profile(1);
    EXPECT_FALSE(base.isUnread);
    // The expected profile copies stack, account, attachment and sender from the base, so it shows
    // which fields the mutation may touch: unread, snoozed, spaces and gone.
    EXPECT_EQ(profile, (SyntheticInbox::Profile{.stack = base.stack, .account = base.account, .isUnread = true,
                                                .hasAttachment = base.hasAttachment, .isSnoozed = true,
                                                .sender = base.sender, .spaces = 0b10100, .isGone = true}));
    const auto summary = inbox.generatedSummary(1, profile);
    // Sent mail is added to the thread's own count: one message plus two sent makes three.
    EXPECT_EQ(summary.messageCount, 3);
    EXPECT_TRUE(summary.includesMe);
    EXPECT_TRUE(summary.isLastFromMe);
    EXPECT_EQ(summary.snippet, "On my way.");
    EXPECT_EQ(summary.snoozedUntil, until);
    EXPECT_EQ(summary.localState, ThreadLocalState::pending);
    // The mutation's spaces replace the thread's own instead of adding to them. Bits 2 and 4 of
    // 0b10100 stand for "space-3" and "space-5", and "space-1" is gone.
    EXPECT_EQ(summary.spaceIDs, (std::vector<std::string>{"space-3", "space-5"}));

    // Without a sent snippet the thread's own stays; without sent mail nothing is adjusted.
    inbox.mutations[1] = {.sentCount = 1};
    EXPECT_EQ(inbox.generatedSummary(1, inbox.profile(1)).snippet, SyntheticInbox::templates(StackKind::mustSee)[13].snippet);
    inbox.mutations[1] = {.sentSnippet = "Ignored"};
    const auto plain = inbox.generatedSummary(1, inbox.profile(1));
    EXPECT_EQ(inbox.applySentMail(plain, 1), plain);
    EXPECT_EQ(plain.messageCount, 1);
    // A snoozed profile without a mutation date wakes at its drawn time.
    inbox.mutations[1] = {.snoozedUntil = until};
    EXPECT_EQ(inbox.generatedSummary(1, inbox.profile(1)).snoozedUntil, until);
}

TEST(SyntheticInbox, MembershipSortsRulesBySpace) {
    using Space = SyntheticSpace;
    // A space takes a thread when any one of its rules matches. The first space covers all threads
    // through its full sample, while the third adds nothing to account 0 because its sample is 0
    // percent.
    std::vector<SyntheticSpace> spaces = {
        {"a", "A", Icon::label, {Space::Accounts{{0, 9, 10, -1}}, Space::Sample{100, 64, std::nullopt}}},
        {"b", "B", Icon::label, {Space::Senders{StackKind::low, std::nullopt}}},
        {"c", "C", Icon::label, {Space::Accounts{{0}}, Space::Sample{0, 64, std::nullopt}}},
    };
    const SyntheticInbox::Membership membership(spaces);
    // Account rules become one mask of spaces per account. Account 0 is named by the first and
    // third space, giving 0b101, and account 9 by the first. Numbers 10 and -1 lie outside the ten
    // accounts and are ignored.
    EXPECT_EQ(membership.accounts, (std::array<std::uint16_t, 10>{0b101, 0, 0, 0, 0, 0, 0, 0, 0, 0b1}));
    // Sender and sample rules must be tested per thread, so they are listed in space order, each
    // with its space's bit. The 0 percent sample is listed too.
    ASSERT_EQ(membership.threadRules.size(), 3U);
    EXPECT_EQ(membership.threadRules[0].bit, 0b1);
    EXPECT_EQ(membership.threadRules[1].bit, 0b10);
    EXPECT_EQ(membership.threadRules[2].bit, 0b100);

    // A shift of 64 or more takes every thread when the percent is above 0; no sender set takes
    // every sender of its stack.
    const SyntheticInbox inbox = standardInboxForTests(spaces);
    for (int i = 0; i < 2'000; ++i) {
        const auto profile = inbox.profile(i);
        EXPECT_TRUE(profile.spaces & 0b1) << i;
        EXPECT_EQ((profile.spaces & 0b10) != 0, profile.stack == StackKind::low) << i;
        EXPECT_EQ((profile.spaces & 0b100) != 0, profile.account == 0) << i;
    }
}

TEST(SyntheticInbox, SampleRulesTakeAboutTheirShare) {
    const SyntheticInbox inbox = standardInboxForTests();
    int lisbon = 0;
    int fyi = 0;
    int taxes = 0;
    for (int i = 0; i < inbox.count; ++i) {
        const auto profile = inbox.profile(i);
        if (profile.spaces & SyntheticInbox::spaceBit(3)) ++lisbon;
        // The fifth space has rules for fyi threads only, so its bit must be clear in the other
        // stacks; those threads then stay out of the count.
        if (profile.stack != StackKind::fyi) {
            EXPECT_FALSE(profile.spaces & SyntheticInbox::spaceBit(4)) << i;
            continue;
        }
        ++fyi;
        // Threads from these two senders are in the space by rule. They are left out of the tally
        // so that it measures the sampled part alone.
        const bool taxSender = profile.sender == 0 || profile.sender == 8;
        const bool inTaxes = (profile.spaces & SyntheticInbox::spaceBit(4)) != 0;
        EXPECT_TRUE(inTaxes || !taxSender) << i;
        if (!taxSender && inTaxes) ++taxes;
    }
    EXPECT_NEAR(lisbon / static_cast<double>(inbox.count), 0.03, 0.005);
    // The factor 0.8 estimates the fyi threads left without those two senders. With 15,137 fyi
    // threads that is about 12,110, so 2 percent is about 242 and the tolerance allows roughly 182
    // to 302.
    EXPECT_NEAR(taxes / (fyi * 0.8), 0.02, 0.005);
}

TEST(SyntheticInbox, SpaceBitsAndIds) {
    SyntheticInbox inbox = standardInboxForTests(numberedSpacesForInboxTests(18));
    EXPECT_EQ(inbox.spaces.size(), 16U);
    EXPECT_EQ(SyntheticInbox::spaceBit(0), 1);
    EXPECT_EQ(SyntheticInbox::spaceBit(15), 0x8000);
    // Sixteen bits hold the spaces, so a position outside 0 to 15 gives an empty mask. The lookup
    // by ID gives no value instead, as for "space-17", which was cut off.
    EXPECT_EQ(SyntheticInbox::spaceBit(16), 0);
    EXPECT_EQ(SyntheticInbox::spaceBit(-1), 0);
    EXPECT_EQ(inbox.spaceBit(std::optional<std::string>("space-3")), 0b100);
    EXPECT_EQ(inbox.spaceBit(std::optional<std::string>("space-17")), std::nullopt);
    EXPECT_EQ(inbox.spaceBit(std::optional<std::string>()), std::nullopt);

    // Removal hides the space from the IDs but keeps its entry and its bit. Erasing the entry
    // would shift later spaces down, and stored masks would then name the wrong ones.
    inbox.removeSpace("space-2");
    SyntheticInbox::Profile profile;
    profile.spaces = 0b111;
    EXPECT_EQ(inbox.spaceIDs(profile), (std::vector<std::string>{"space-1", "space-3"}));
    EXPECT_EQ(inbox.spaces.size(), 16U);
    EXPECT_EQ(inbox.spaceBit(std::optional<std::string>("space-2")), 0b10);

    // The whole inbox is compared with a copy, so an unknown ID must leave every compared field as
    // it was.
    const SyntheticInbox before = inbox;
    inbox.removeSpace("space-99");
    inbox.setIcon(Icon::trash, "space-99");
    EXPECT_EQ(inbox, before);
    inbox.setIcon(Icon::trash, "space-4");
    EXPECT_EQ(inbox.spaceIcons[3], Icon::trash);
    // A changed icon lives in the separate icon list, and the space's definition keeps the one it
    // was given.
    EXPECT_EQ(inbox.spaces[3].icon, Icon::label);
}

TEST(SyntheticInbox, RemovingAnAccountDropsItsArrivals) {
    SyntheticInbox inbox = standardInboxForTests();
    // The two arrivals of the removed account stand on either side of another one, so removal has
    // to reach all matches and not just the first.
    inbox.arrivals = {ThreadSummary{.id = {"account-2", "arrival-1"}}, ThreadSummary{.id = {"account-3", "arrival-2"}},
                      ThreadSummary{.id = {"account-2", "arrival-3"}}};
    const SyntheticInbox before = inbox;
    // None of these names one of the ten accounts: the numbers lie just outside 1 to 10, one is
    // empty, and one differs in its capital letter.
    for (const char* unknown : {"account-11", "account-0", "", "Account-2"}) {
        inbox.removeAccount(unknown);
        EXPECT_EQ(inbox, before) << unknown;
    }
    inbox.removeAccount("account-2");
    EXPECT_EQ(inbox.removedAccounts, 0b10);
    EXPECT_TRUE(inbox.isAccountRemoved(1));
    EXPECT_FALSE(inbox.isAccountRemoved(0));
    EXPECT_FALSE(inbox.isAccountRemoved(16));
    ASSERT_EQ(inbox.arrivals.size(), 1U);
    EXPECT_EQ(inbox.arrivals[0].id.threadID, "arrival-2");
    inbox.removeAccount("account-10");
    // Removals add up in one mask: "account-2" sets bit 1 and "account-10" sets bit 9.
    EXPECT_EQ(inbox.removedAccounts, 0b10'0000'0010);
}

TEST(SyntheticInbox, AdoptingSpacesKeepsTheFirstSixteenAndRebuildsMembership) {
    SyntheticInbox inbox = standardInboxForTests();
    // Tints, order and removed spaces are keyed by space ID, not by position, so they can outlive
    // a new list of spaces. They are set first to show that adopting leaves them alone.
    inbox.spaceTints["space-2"] = SpaceTint::sage;
    inbox.spaceOrder = {"space-2", "space-1"};
    inbox.removedSpaces = {"space-3"};
    inbox.spaces = numberedSpacesForInboxTests(17);
    // A full sample puts every thread in the first space, so a membership left over from the old
    // list would show in the profile of thread 0.
    inbox.spaces[0] = {"space-1", "Everything", Icon::inbox, {SyntheticSpace::Sample{100, 64, std::nullopt}}};
    inbox.adoptSpaces();
    EXPECT_EQ(inbox.spaces.size(), 16U);
    EXPECT_EQ(inbox.spaceIcons.front(), Icon::inbox);
    EXPECT_EQ(inbox.spaceNames.front(), "Everything");
    EXPECT_EQ(inbox.spaceNames.back(), "Space 16");
    EXPECT_EQ(inbox.spaceIcons.size(), 16U);
    EXPECT_EQ(inbox.membership, SyntheticInbox::Membership(inbox.spaces));
    EXPECT_EQ(inbox.spaceTints.at("space-2"), SpaceTint::sage);
    EXPECT_EQ(inbox.spaceOrder, (std::vector<std::string>{"space-2", "space-1"}));
    EXPECT_EQ(inbox.removedSpaces, std::set<std::string>{"space-3"});
    // Thread 0 of account-1 is now in the space of every thread and in account 0's "Space 11".
    EXPECT_EQ(inbox.profile(0).spaces, 0b100'0000'0001);
}

TEST(SyntheticInbox, GuideThreadsTakeTheFirstFreeIndices) {
    SyntheticInbox inbox = standardInboxForTests();
    // This index is taken before the guides are placed, so placing them must leave its override
    // untouched.
    inbox.overrides[1] = {.subject = "Mine"};
    inbox.placeGuideThreads();
    EXPECT_EQ(inbox.overrides.at(0), (SyntheticInbox::Override{.spaceCount = 1, .kind = SyntheticThreadKind::guideSpaces}));
    EXPECT_EQ(inbox.overrides.at(1), (SyntheticInbox::Override{.subject = "Mine"}));
    EXPECT_EQ(inbox.overrides.at(2), (SyntheticInbox::Override{.spaceCount = 0, .kind = SyntheticThreadKind::guideReply}));
    // The three entries are the guides at 0 and 2 and the override that was already at 1.
    EXPECT_EQ(inbox.overrides.size(), 3U);
    EXPECT_EQ(inbox.profile(0).spaces, 0b1);

    SyntheticInbox spaceless = standardInboxForTests({});
    spaceless.placeGuideThreads();
    // Without any spaces, thread 0 gets a count of 0 instead of 1, and its mask stays empty.
    EXPECT_EQ(spaceless.overrides.at(0).spaceCount, 0);
    EXPECT_EQ(spaceless.overrides.at(1).kind, SyntheticThreadKind::guideArchive);
    EXPECT_EQ(spaceless.profile(0).spaces, 0);
}

}  // namespace
}  // namespace velmo
