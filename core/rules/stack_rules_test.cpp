#include "core/rules/stack_rules.hpp"

#include "core/rules/thread_signals.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using enum MailCategory;
constexpr OnDeviceSignals kPersonAsking{.asksForAction = true, .isReceipt = false, .isFromPerson = true};

ThreadSignals signals(std::set<MailCategory> categories = {}, Addressing addressing = Addressing::direct) {
    ThreadSignals made;
    made.categories = std::move(categories);
    made.addressing = addressing;
    return made;
}

template <class Change>
ThreadSignals with(ThreadSignals base, Change change) {
    change(base);
    return base;
}

TEST(StackRules, RuleTableDecidesTopToBottom) {
    const auto tookPart = [](ThreadSignals& s) { s.userTookPart = true; };
    const auto list = [](ThreadSignals& s) { s.isListMail = true; };
    const auto important = [](ThreadSignals& s) { s.isImportant = true; };
    const auto writtenTo = [](ThreadSignals& s) { s.hasWrittenToSender = true; };
    const auto bulk = [](ThreadSignals& s) { s.isBulkSender = true; };
    const auto writtenToList = [](ThreadSignals& s) { s.hasWrittenToSender = s.isListMail = true; };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackRules::ruleStack(c.signals), c.expected);
    }
}

TEST(StackRules, PrecedenceRunsThreadSenderInboxLabelThenOnDeviceLift) {
    const ThreadSignals lowByRule = signals({promotions});
    ASSERT_EQ(StackRules::ruleStack(lowByRule), Stack::low);
    const struct {
        const char* name;
        ThreadSignals signals;
        Stack expected;
    } cases[] = {
        {"thread override beats sender override", with(lowByRule, [](ThreadSignals& s) {
             s.threadOverride = Stack::fyi;
             s.senderOverride = Stack::mustSee;
         }),
         Stack::fyi},
        {"sender override beats inbox label", with(lowByRule, [](ThreadSignals& s) {
             s.senderOverride = Stack::low;
             s.inboxLabelStack = Stack::mustSee;
         }),
         Stack::low},
        {"inbox label beats the on-device lift", with(lowByRule, [](ThreadSignals& s) {
             s.inboxLabelStack = Stack::fyi;
             s.onDevice = kPersonAsking;
         }),
         Stack::fyi},
        {"a person asking lifts to must see", with(lowByRule, [](ThreadSignals& s) { s.onDevice = kPersonAsking; }),
         Stack::mustSee},
        {"asking alone leaves the rule", with(lowByRule, [](ThreadSignals& s) {
             s.onDevice = OnDeviceSignals{.asksForAction = true, .isReceipt = false, .isFromPerson = false};
         }),
         Stack::low},
        {"a person not asking leaves the rule", with(lowByRule, [](ThreadSignals& s) {
             s.onDevice = OnDeviceSignals{.asksForAction = false, .isReceipt = true, .isFromPerson = true};
         }),
         Stack::low},
        {"a receipt never moves a thread", with(signals(), [](ThreadSignals& s) {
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
    EXPECT_EQ(StackHint::stack(Stack::low, kPersonAsking, Stack::fyi), Stack::fyi);
    EXPECT_EQ(StackHint::stack(Stack::low, kPersonAsking, std::nullopt), Stack::mustSee);
    EXPECT_EQ(StackHint::stack(Stack::fyi, std::nullopt, std::nullopt), Stack::fyi);
    // The model never lowers a thread.
    EXPECT_EQ(StackHint::stack(Stack::mustSee, OnDeviceSignals{}, std::nullopt), Stack::mustSee);
}

}  // namespace
}  // namespace velmo
