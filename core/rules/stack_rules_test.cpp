/*
 * Checks the rule table on its own, then the precedence laid over it, and last the gathering of
 * signals through the lookups. The first two parts use signals built by hand, so no store is
 * needed; the gathering tests use a table-backed StackLookups that records the addresses it is
 * asked about. The rows are chosen so that a wrong order of two rules changes the resulting stack.
 */
#include "core/rules/stack_rules.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/rules/stack_facts.hpp"
#include "core/rules/stack_lookups.hpp"
#include "core/rules/thread_signals.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using enum MailCategory;
// The one combination of answers that lifts a thread: it asks for action and comes from a person.
constexpr OnDeviceSignals kPersonAsking{.asksForAction = true, .isReceipt = false, .isFromPerson = true};

// Defaults to a thread with no category that names the user in To, which the rule table puts in
// Must see.
ThreadSignals signals(std::set<MailCategory> categories = {}, Addressing addressing = Addressing::direct) {
    ThreadSignals made;
    made.categories = std::move(categories);
    made.addressing = addressing;
    return made;
}

// Takes the base by value, so a change made for one case cannot leak into another that starts from
// the same signals.
template <class Change>
ThreadSignals with(ThreadSignals base, Change change) {
    change(base);
    return base;
}

// The first matching rule decides, so many rows set two signals that point to different stacks.
// Updates with promotions, for example, must give FYI because updates is tested before promotions.
TEST(StackRules, RuleTableDecidesTopToBottom) {
    const auto tookPart = [](ThreadSignals& s) { s.userTookPart = true; };
    const auto list = [](ThreadSignals& s) { s.isListMail = true; };
    const auto important = [](ThreadSignals& s) { s.isImportant = true; };
    const auto writtenTo = [](ThreadSignals& s) { s.hasWrittenToSender = true; };
    const auto bulk = [](ThreadSignals& s) { s.isBulkSender = true; };
    // Having written to the sender lifts a thread only when it is not list mail. With both set,
    // the thread falls through to its category: updates gives FYI, no category gives Low.
    const auto writtenToList = [](ThreadSignals& s) { s.hasWrittenToSender = s.isListMail = true; };
    // List mail skips both the importance and the personal test, so an important, personal list
    // thread has nothing left but the list rule and lands in Low.
    const auto importantList = [](ThreadSignals& s) { s.isImportant = s.isListMail = true; };
    const struct {
        const char* name;
        ThreadSignals signals;
        Stack expected;
    } cases[] = {
        {"took part beats list mail in promotions",
         with(signals({promotions}), [&](ThreadSignals& s) { tookPart(s); list(s); }), Stack::mustSee},
        {"written to, not list, in promotions", with(signals({promotions, social}), writtenTo), Stack::mustSee},
        {"written to, list, in updates", with(signals({updates}), writtenToList), Stack::fyi},
        {"written to, list, no category", with(signals(), writtenToList), Stack::low},
        {"written to, list, important and personal skip to category",
         with(signals({personal}), [&](ThreadSignals& s) { writtenToList(s); important(s); }), Stack::low},
        {"important and copied", with(signals({}, Addressing::copied), important), Stack::mustSee},
        {"personal and copied", signals({personal}, Addressing::copied), Stack::fyi},
        {"personal and direct", signals({personal}, Addressing::direct), Stack::mustSee},
        {"personal and not named", signals({personal}, Addressing::notNamed), Stack::mustSee},
        {"important personal list mail without updates or forums", with(signals({personal}), importantList),
         Stack::low},
        {"list mail in forums", with(signals({forums}), list), Stack::fyi},
        {"updates beats promotions", signals({updates, promotions}), Stack::fyi},
        {"promotions and social", signals({promotions, social}), Stack::low},
        {"bulk sender in social", with(signals({social}), bulk), Stack::low},
        {"bulk sender without category", with(signals({}, Addressing::direct), bulk), Stack::fyi},
        {"no signal, copied", signals({}, Addressing::copied), Stack::fyi},
        {"no signal, direct", signals({}, Addressing::direct), Stack::mustSee},
        {"no signal, not named", signals({}, Addressing::notNamed), Stack::mustSee},
    };
    // Calls ruleStack and not stack, which keeps overrides and on-device answers out of the
    // result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackRules::ruleStack(c.signals), c.expected);
    }
}

TEST(StackRules, PrecedenceRunsReminderThreadSenderInboxLabelThenOnDeviceLift) {
    // Starting from Low makes each lift or override to another stack visible.
    const ThreadSignals lowByRule = signals({promotions});
    // If this base were not Low, the rows below would prove nothing, so the test stops here.
    ASSERT_EQ(StackRules::ruleStack(lowByRule), Stack::low);
    // Each precedence row sets two neighbouring sources to different stacks, so the result names
    // the one that won.
    const struct {
        const char* name;
        ThreadSignals signals;
        Stack expected;
    } cases[] = {
        {"a fired reminder beats every choice", with(lowByRule, [](ThreadSignals& s) {
             // The three choices below all point away from Must see, so the expected result can
             // come from the reminder alone.
             s.awaitsReply = true;
             s.threadOverride = Stack::low;
             s.senderOverride = Stack::fyi;
             s.inboxLabelStack = Stack::fyi;
         }),
         Stack::mustSee},
        {"thread override beats sender override", with(lowByRule, [](ThreadSignals& s) {
             s.threadOverride = Stack::fyi;
             s.senderOverride = Stack::mustSee;
         }),
         Stack::fyi},
        {"sender override beats inbox label", with(lowByRule, [](ThreadSignals& s) {
             // The override equals the stack the rule gives anyway; what the row shows is that the
             // Must see of the inbox label is not used.
             s.senderOverride = Stack::low;
             s.inboxLabelStack = Stack::mustSee;
         }),
         Stack::low},
        {"inbox label beats the on-device lift", with(lowByRule, [](ThreadSignals& s) {
             // A label the user set up counts as a choice, and a choice is not lifted by the
             // on-device answers.
             s.inboxLabelStack = Stack::fyi;
             s.onDevice = kPersonAsking;
         }),
         Stack::fyi},
        {"a person asking lifts to must see", with(lowByRule, [](ThreadSignals& s) { s.onDevice = kPersonAsking; }),
         Stack::mustSee},
        {"asking alone leaves the rule", with(lowByRule, [](ThreadSignals& s) {
             // Both answers are needed for a lift. This row lacks the person and the next one
             // lacks the request, and the thread stays in Low in both.
             s.onDevice = OnDeviceSignals{.asksForAction = true, .isReceipt = false, .isFromPerson = false};
         }),
         Stack::low},
        {"a person not asking leaves the rule", with(lowByRule, [](ThreadSignals& s) {
             s.onDevice = OnDeviceSignals{.asksForAction = false, .isReceipt = true, .isFromPerson = true};
         }),
         Stack::low},
        {"a receipt never moves a thread", with(signals(), [](ThreadSignals& s) {
             // Starts from Must see instead of Low, to show that a receipt does not push a thread
             // down either.
             s.onDevice = OnDeviceSignals{.asksForAction = false, .isReceipt = true, .isFromPerson = false};
         }),
         Stack::mustSee},
        {"no answers leave the rule", lowByRule, Stack::low},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackRules::stack(c.signals), c.expected);
    }
}

TEST(StackHint, OverrideThenLiftThenRule) {
    // The override is lower than what the lift would give and still wins, as it is looked at
    // first.
    EXPECT_EQ(StackHint::stack(Stack::low, kPersonAsking, Stack::fyi), Stack::fyi);
    EXPECT_EQ(StackHint::stack(Stack::low, kPersonAsking, std::nullopt), Stack::mustSee);
    EXPECT_EQ(StackHint::stack(Stack::fyi, std::nullopt, std::nullopt), Stack::fyi);
    // The model never lowers a thread.
    EXPECT_EQ(StackHint::stack(Stack::mustSee, OnDeviceSignals{}, std::nullopt), Stack::mustSee);
}

// Answers from tables, and remembers which addresses it was asked about.
struct TableLookups final : StackLookups {
    // The transparent comparator lets find take a string_view key without building a string.
    std::map<std::string, Stack, std::less<>> threadOverrides, senderOverrides;
    std::vector<std::string> writtenTo;
    std::map<std::string, OnDeviceSignals, std::less<>> answers;
    std::set<std::string, std::less<>> awaiting;
    // Filled by both sender lookups, so an empty list proves that neither was called.
    std::vector<std::string> askedAddresses;

    std::optional<Stack> threadStackOverride(std::string_view threadID) override { return find(threadOverrides, threadID); }
    std::optional<Stack> senderStackOverride(std::string_view email) override {
        askedAddresses.emplace_back(email);
        return find(senderOverrides, email);
    }
    bool hasWrittenTo(std::string_view email) override {
        // Recorded before the search, so a question about an unknown address is remembered too.
        askedAddresses.emplace_back(email);
        return std::find(writtenTo.begin(), writtenTo.end(), email) != writtenTo.end();
    }
    std::optional<OnDeviceSignals> onDeviceSignals(std::string_view threadID) override { return find(answers, threadID); }
    bool awaitsReply(std::string_view threadID) override { return awaiting.contains(threadID); }

    // Turns a missing key into nullopt, which the rules read as no choice or no answer.
    template <class Map>
    static std::optional<typename Map::mapped_type> find(const Map& map, std::string_view key) {
        const auto found = map.find(key);
        if (found == map.end()) return std::nullopt;
        return found->second;
    }
};

// Such a thread is Low by the table, as it is neither list mail nor one the user took part in. A
// different stack in the tests below must therefore come from a lookup.
StackFacts promotionsFrom(std::optional<std::string> sender) {
    StackFacts facts;
    facts.categories = {promotions};
    facts.sender = std::move(sender);
    facts.addressing = Addressing::direct;
    return facts;
}

// Each thread differs from the plain promotions thread in what one more lookup answers, and the
// final stack shows that the answer reached the rules.
TEST(StackRules, GatheringAStoredThreadAsksEveryLookup) {
    TableLookups lookups;
    lookups.writtenTo = {"ann@example.com"};
    lookups.answers["t-lifted"] = kPersonAsking;
    lookups.senderOverrides["bob@example.com"] = Stack::fyi;
    lookups.threadOverrides["t-pinned"] = Stack::low;

    // Promotions alone would be Low: writing to the sender makes it Must see.
    const ThreadSignals writtenTo = StackRules::gatherSignals(promotionsFrom("ann@example.com"), "t-1", lookups);
    EXPECT_TRUE(writtenTo.hasWrittenToSender);
    EXPECT_FALSE(writtenTo.senderOverride);
    EXPECT_EQ(StackRules::stack(writtenTo), Stack::mustSee);

    // The same thread id as before with another sender, so the override is found by address and
    // not by thread.
    const ThreadSignals pinnedSender = StackRules::gatherSignals(promotionsFrom("bob@example.com"), "t-1", lookups);
    EXPECT_EQ(pinnedSender.senderOverride, Stack::fyi);
    EXPECT_EQ(StackRules::stack(pinnedSender), Stack::fyi);

    // The thread's own choice outranks the sender's.
    const ThreadSignals pinnedThread = StackRules::gatherSignals(promotionsFrom("bob@example.com"), "t-pinned", lookups);
    EXPECT_EQ(StackRules::stack(pinnedThread), Stack::low);

    // Nothing is stored about this sender, which leaves the on-device answer as the sole reason
    // for the lift.
    const ThreadSignals lifted = StackRules::gatherSignals(promotionsFrom("carol@example.com"), "t-lifted", lookups);
    EXPECT_EQ(lifted.onDevice, kPersonAsking);
    EXPECT_EQ(StackRules::stack(lifted), Stack::mustSee);

    // Reuses the thread pinned to Low and the sender set to FYI; once a reply is awaited, neither
    // choice counts.
    lookups.awaiting.insert("t-pinned");
    const ThreadSignals reminded = StackRules::gatherSignals(promotionsFrom("bob@example.com"), "t-pinned", lookups);
    EXPECT_TRUE(reminded.awaitsReply);
    EXPECT_EQ(StackRules::stack(reminded), Stack::mustSee);
}

// The sender lookups take an address, so they must be skipped when the facts hold none, while the
// thread's own lookups still run.
TEST(StackRules, GatheringWithoutASenderAsksNothingAboutOne) {
    TableLookups lookups;
    lookups.threadOverrides["t-1"] = Stack::fyi;
    const ThreadSignals signals = StackRules::gatherSignals(promotionsFrom(std::nullopt), "t-1", lookups);
    // Checks that no sender question was asked at all; the two results below would also hold for a
    // lookup that merely found nothing.
    EXPECT_TRUE(lookups.askedAddresses.empty());
    EXPECT_FALSE(signals.hasWrittenToSender);
    EXPECT_FALSE(signals.senderOverride);
    // The thread's override is still found, so a missing sender does not end the gathering early.
    EXPECT_EQ(signals.threadOverride, Stack::fyi);
}

}  // namespace
}  // namespace velmo
