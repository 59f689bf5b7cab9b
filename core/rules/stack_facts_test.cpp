/*
 * Builds short threads in memory, turns them into facts and checks each fact, then follows some of
 * them through ThreadSignals to the final stack. factsOf supplies the account, Gmail's labels and
 * the union of the messages' labels, as fromMessages expects, so a test states only what differs
 * from a plain incoming message.
 */
#include "core/rules/stack_facts.hpp"

#include "core/rules/inbox_labels.hpp"
#include "core/rules/stack_rules.hpp"
#include "core/rules/thread_signals.hpp"
#include "core/store/system_labels.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

constexpr std::string_view kStackFactsAccount = "Ann@Example.com";

// By default the message is addressed directly to the account and carries the inbox label, so it
// counts as incoming.
MessageFacts stackFactsMessage(std::string id, std::int64_t date, std::string from, std::vector<std::string> labelIDs = {"INBOX"}) {
    return MessageFacts{.id = std::move(id),
                        .date = Timestamp{date},
                        .from = MailAddress{.name = std::nullopt, .email = std::move(from)},
                        .to = {MailAddress{.name = std::nullopt, .email = "ann@example.com"}},
                        .cc = {},
                        .labelIDs = std::move(labelIDs),
                        .isListMail = false};
}

// fromMessages takes this union as a separate argument and does not derive it, so the two must be
// built from the same messages.
std::set<std::string> unionOfLabels(const std::vector<MessageFacts>& messages) {
    std::set<std::string> labelIDs;
    for (const auto& m : messages) labelIDs.insert(m.labelIDs.begin(), m.labelIDs.end());
    return labelIDs;
}

StackFacts factsOf(const std::vector<MessageFacts>& messages, const InboxLabels& inboxLabels = InboxLabels::empty()) {
    return StackFacts::fromMessages(messages, kStackFactsAccount, SystemLabels::gmail(), unionOfLabels(messages), false,
                                    inboxLabels);
}

TEST(StackFacts, ReadsImportanceCategoriesAndInboxLabelsFromTheLabelSet) {
    // The two mapped labels sit on different messages of the thread and point to different stacks;
    // fyi is expected to win over low.
    const InboxLabels inboxLabels{.stacks = {{"Label_news", Stack::low}, {"Label_fyi", Stack::fyi}}};
    const StackFacts facts = factsOf(
        {stackFactsMessage("a", 1, "bob@example.com", {"IMPORTANT", "CATEGORY_UPDATES", "Label_news"}),
         stackFactsMessage("b", 2, "bob@example.com", {"CATEGORY_SOCIAL", "Label_fyi", "Label_other"})},
        inboxLabels);
    EXPECT_TRUE(facts.isImportant);
    EXPECT_EQ(facts.categories, (std::set<MailCategory>{MailCategory::updates, MailCategory::social}));
    EXPECT_EQ(facts.inboxLabelStack, Stack::fyi);
    EXPECT_EQ(facts.sender, "bob@example.com");

    // With no importance label known for the account, the literal "IMPORTANT" on a message means
    // nothing.
    SystemLabels withoutImportance = SystemLabels::gmail();
    withoutImportance.important.reset();
    const std::vector<MessageFacts> messages = {stackFactsMessage("a", 1, "bob@example.com", {"IMPORTANT"})};
    EXPECT_FALSE(StackFacts::fromMessages(messages, kStackFactsAccount, withoutImportance, unionOfLabels(messages), true,
                                          InboxLabels::empty())
                     .isImportant);
}

TEST(StackFacts, NewestIncomingMessageGivesSenderAndAddressing) {
    // Tests both steps of the newest-message order. "m-z" has the greatest id but date 10, so the
    // date decides first; the other two share date 50, and there "m-b" beats "m-a".
    MessageFacts copied = stackFactsMessage("m-b", 50, "Carol@Example.com");
    copied.to = {MailAddress{.name = std::nullopt, .email = "team@example.com"}};
    // The account is matched in Cc whatever its case, and To names someone else, so the result is
    // copied.
    copied.cc = {MailAddress{.name = "Ann", .email = "ANN@example.com"}};
    MessageFacts notNamed = stackFactsMessage("m-a", 50, "dave@example.com");
    notNamed.to.clear();
    const StackFacts facts = factsOf({stackFactsMessage("m-z", 10, "old@example.com"), notNamed, copied});
    // Equal dates: the greater id is the newer message.
    EXPECT_EQ(facts.sender, "carol@example.com");
    EXPECT_EQ(facts.addressing, Addressing::copied);
    EXPECT_FALSE(facts.userTookPart);

    EXPECT_EQ(factsOf({stackFactsMessage("x", 1, "bob@example.com")}).addressing, Addressing::direct);
    // A message without a From header can still be the newest one; it leaves the sender unset
    // instead of falling back to another message.
    MessageFacts anonymous = stackFactsMessage("x", 1, "");
    anonymous.from.reset();
    EXPECT_EQ(factsOf({anonymous}).sender, std::nullopt);
}

TEST(StackFacts, OnlyTheSentLabelMakesAMessageTheUsersOwn) {
    // The second message comes from another address and also sits in the inbox, yet its sent label
    // alone makes it the user's own.
    const StackFacts allOwn = factsOf({stackFactsMessage("a", 1, "ann@example.com", {"SENT"}),
                                       stackFactsMessage("b", 2, "other-alias@example.com", {"SENT", "INBOX"})});
    EXPECT_TRUE(allOwn.userTookPart);
    EXPECT_EQ(allOwn.sender, std::nullopt);
    EXPECT_EQ(allOwn.addressing, Addressing::notNamed);
    // No sender or addressing is known here, so Must see follows from the user having taken part.
    EXPECT_EQ(StackRules::stack(ThreadSignals::fromFacts(allOwn)), Stack::mustSee);

    // A From header naming the account proves nothing: anyone can write it.
    const StackFacts forged = factsOf({stackFactsMessage("a", 1, "ANN@example.com", {"INBOX", "CATEGORY_PROMOTIONS"})});
    EXPECT_FALSE(forged.userTookPart);
    EXPECT_EQ(forged.sender, "ann@example.com");
    // Without the sent label, the thread is judged as ordinary incoming mail and its promotions
    // category puts it in Low.
    EXPECT_EQ(StackRules::stack(ThreadSignals::fromFacts(forged)), Stack::low);
}

TEST(ThreadSignals, FromFactsCopiesFactsAndTestsTheSenderForBulk) {
    // The address looks machine-sent although the category is personal, so the bulk flag must come
    // from the sender.
    StackFacts facts = factsOf({stackFactsMessage("a", 1, "no-reply@shop.example", {"CATEGORY_PERSONAL"})});
    facts.inboxLabelStack = Stack::low;
    const ThreadSignals signals = ThreadSignals::fromFacts(facts);
    EXPECT_TRUE(signals.isBulkSender);
    EXPECT_EQ(signals.categories, facts.categories);
    EXPECT_EQ(signals.inboxLabelStack, Stack::low);
    // These fields hold answers from the store's lookups, which fromFacts does not have, so they
    // must stay at their defaults.
    EXPECT_FALSE(signals.hasWrittenToSender);
    EXPECT_EQ(signals.onDevice, std::nullopt);
    EXPECT_EQ(signals.threadOverride, std::nullopt);
    EXPECT_EQ(signals.senderOverride, std::nullopt);

    EXPECT_FALSE(ThreadSignals::fromFacts(factsOf({stackFactsMessage("a", 1, "bob@example.com")})).isBulkSender);
    // Facts without a sender must give false and not test an absent address.
    EXPECT_FALSE(ThreadSignals::fromFacts(StackFacts{}).isBulkSender);
}

}  // namespace
}  // namespace velmo
