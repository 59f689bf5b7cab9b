/*
 * Checks the restacking passes against a real store: each test puts threads, messages and
 * overrides in place, runs a pass and compares the number of moved threads and their stacks.
 * Threads are often stored in a stack the rules would not choose, so that a thread which was
 * decided shows by moving and one which was passed over shows by staying. Passes that take a
 * Connection run inside the fixture's write, while restackThreads, threadSignals and threadSender
 * are run as coroutines.
 */
#include "core/queries/restacking.hpp"

#include <gtest/gtest.h>

#include "core/queries/stack_overrides.hpp"
#include "core/queries/stacking_fixture.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

// The pair of answers that forgetOnDeviceAnswers looks for: asking for action and coming from a
// person.
constexpr OnDeviceSignals kAsksFromPerson{.asksForAction = true, .isReceipt = false, .isFromPerson = true};

// Counts the writes to thread rows from here on, through temporary triggers of the writer.
constexpr std::string_view kCountThreadWrites = R"sql(
CREATE TEMP TABLE IF NOT EXISTS thread_write (id TEXT NOT NULL);
CREATE TEMP TRIGGER IF NOT EXISTS thread_updated AFTER UPDATE ON main.thread
BEGIN INSERT INTO thread_write VALUES (new.id); END;
DELETE FROM thread_write;
)sql";

// Adds to the fixture the records these tests share and short ways to run the coroutines to their
// end.
class Restacking : public StackingFixture {
protected:
    // A promotion: Low by the rules alone.
    void addPromotion(const std::string& accountID, const std::string& id, const std::string& from,
                      Stack stored = Stack::low, bool inInbox = true) {
        // The stored stack is the caller's choice and need not agree with the rules;
        // Stack::mustSee here means a decision will show as a move to Low.
        addThread(accountID, id, people({from, kMe}), stored, inInbox);
        // The message id is the thread id with -m1 added, which the summaries below rely on to
        // name the message they are about.
        addMessage(accountID, id, id + "-m1", 100, from, {"INBOX", "CATEGORY_PROMOTIONS"});
    }
    void summarise(const std::string& accountID, const std::string& threadID, const std::string& messageID,
                   const OnDeviceSignals& answers) {
        // The message id ties the answers to one message; once a newer one arrives they no longer
        // lift the thread.
        write([&](Connection& db) {
            MailRecords::upsert(db, ThreadSummaryRecord::made(accountID, threadID, messageID, "Can you confirm?",
                                                              answers, Timestamp{5}));
        });
    }
    int restack(std::vector<std::pair<std::string, std::string>> threads) {
        return run(restackThreads(store, std::move(threads), labels));
    }
    std::optional<ThreadSignals> signalsOf(const std::string& accountID, const std::string& threadID) {
        return run(threadSignals(store, accountID, threadID, labels));
    }
};

// Header names are matched whatever their case, and values are trimmed before they are judged: a
// List-Id of blanks counts as absent, while "  Bulk " counts as bulk.
TEST_F(Restacking, ListHeadersMakeListMailByTheirTrimmedValues) {
    const struct {
        const char* name;
        std::map<std::string, std::string> headers;
        bool isListMail;
    } cases[] = {
        {"precedence in lower case, bulk with spaces and capitals", {{"precedence", "  Bulk "}}, true},
        {"another precedence", {{"Precedence", "first-class"}}, false},
        {"list id of only spaces", {{"List-Id", " \t "}}, false},
        {"list id", {{"LIST-ID", "<team.corp.example>"}}, true},
        {"list unsubscribe", {{"List-Unsubscribe", "<mailto:leave@corp.example>"}}, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A thread of its own per case, t0 to t4, so no case sees another's headers.
        const std::string id = "t" + std::to_string(index++);
        addThread("a1", id, std::nullopt, Stack::mustSee);
        addMessage("a1", id, id + "-m1", 100, "bob@corp.example", {"INBOX"}, c.headers);
        EXPECT_EQ(signalsOf("a1", id).value().isListMail, c.isListMail);
    }
}

// The first pass finds neither messages nor an override and returns 0. With the override row it
// returns 1 and moves the thread to Low, yet there are still no signals, as those need a message.
TEST_F(Restacking, AThreadWithoutMessagesMovesOnlyByItsOwnOverride) {
    addThread("a1", "empty", std::nullopt, Stack::mustSee);
    EXPECT_EQ(restack({{"a1", "empty"}}), 0);
    EXPECT_EQ(stackOf("a1", "empty"), Stack::mustSee);
    write([](Connection& db) {
        db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) "
                   "VALUES ('a1', 'empty', 'low', 1)");
    });
    EXPECT_EQ(restack({{"a1", "empty"}}), 1);
    EXPECT_EQ(stackOf("a1", "empty"), Stack::low);
    EXPECT_EQ(signalsOf("a1", "empty"), std::nullopt);
}

TEST_F(Restacking, AThreadAlreadyInItsStackIsNeitherCountedNorWritten) {
    addPromotion("a1", "t1", "deals@shop.example");
    addPromotion("a1", "t2", "deals@shop.example", Stack::mustSee);
    // Installed after the threads are set up, so what is recorded comes from the pass alone.
    write([](Connection& db) { db.execute(kCountThreadWrites); });
    // t1 is already Low, t2 moves from Must see to Low, and a9 has no account row, so the count is
    // 1.
    EXPECT_EQ(restack({{"a1", "t1"}, {"a1", "t2"}, {"a9", "t1"}}), 1);
    EXPECT_EQ(stackOf("a1", "t2"), Stack::low);
    // A write that stored the same stack again would add t1 to this list, which the count alone
    // would not reveal.
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT group_concat(id) FROM thread_write"); }), "t2");
}

// Follows one thread up and down: lifted by its answers, back to Low once they are forgotten, and
// not lifted again by answers about a message that is no longer the newest.
TEST_F(Restacking, OnDeviceAnswersLiftOnlyForTheNewestMessageAndGoWhenForgotten) {
    addPromotion("a1", "t1", "bob@corp.example");
    addPromotion("a2", "t2", "bob@corp.example");
    summarise("a1", "t1", "t1-m1", kAsksFromPerson);
    // Asks for action but is not marked as from a person, so t2 stays Low and the count below is
    // 1, not 2.
    summarise("a2", "t2", "t2-m1", OnDeviceSignals{.asksForAction = true});
    EXPECT_EQ(restack({{"a1", "t1"}, {"a2", "t2"}}), 1);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
    EXPECT_EQ(stackOf("a2", "t2"), Stack::low) << "not from a person";
    EXPECT_EQ(signalsOf("a1", "t1").value().onDevice, kAsksFromPerson);

    // Selects t1 alone for restacking, yet deletes the summaries of both accounts, which the count
    // of 0 confirms.
    write([this](Connection& db) { forgetOnDeviceAnswers(db, labels); });
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread_summary"), 0);

    summarise("a1", "t1", "t1-m1", kAsksFromPerson);
    // Dated 200 against 100 for t1-m1, so the summary now describes the older message.
    addMessage("a1", "t1", "t1-m2", 200, "bob@corp.example", {"INBOX", "CATEGORY_PROMOTIONS"});
    EXPECT_EQ(restack({{"a1", "t1"}}), 0) << "answers about an older message";
}

// The thread is stored as Must see although the rules say Low, so it would move if the blank
// address selected it.
TEST_F(Restacking, TheSenderPassReadsNothingForABlankAddress) {
    addPromotion("a1", "t1", "bob@corp.example", Stack::mustSee);
    EXPECT_EQ(write([this](Connection& db) { return restackSender(db, " \n", labels); }), 0);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
}

TEST_F(Restacking, TheSenderPassDecidesLongerAddressesByTheirOwnSender) {
    addPromotion("a1", "t1", "bob@corp.example", Stack::mustSee);
    addPromotion("a1", "t2", "jimbob@corp.example", Stack::mustSee);
    addPromotion("a1", "t3", "carol@corp.example", Stack::mustSee);
    write([](Connection& db) {
        db.execute("INSERT INTO sender_override (email, stack, updated_at) VALUES ('bob@corp.example', 'fyi', 1)");
    });
    // The capitals are folded before the search, so the address still matches the lowercase
    // participants and override.
    EXPECT_EQ(write([this](Connection& db) { return restackSender(db, "BOB@corp.example", labels); }), 2);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::fyi);
    EXPECT_EQ(stackOf("a1", "t2"), Stack::low) << "selected by containment, decided by its own signals";
    EXPECT_EQ(stackOf("a1", "t3"), Stack::mustSee) << "not selected";
}

// Each thread but the first has one reason to be passed over: unreadable participants, already
// Must see, out of the inbox, or another account.
TEST_F(Restacking, TheWrittenToPassLeavesMustSeeAndUnreadableParticipantsAlone) {
    // Written to, and no list mail: Must see by the rules.
    addPromotion("a1", "low", "bob@corp.example");
    // The JSON breaks off, so it names nobody; the thread stays Low although its message comes
    // from an address that was written to.
    addThread("a1", "garbled", "[{\"email\": ", Stack::low);
    addMessage("a1", "garbled", "garbled-m1", 100, "bob@corp.example", {"INBOX", "CATEGORY_PROMOTIONS"});
    // List mail from the same sender would go to Low if it were decided again.
    addThread("a1", "kept", people({"bob@corp.example"}), Stack::mustSee);
    addMessage("a1", "kept", "kept-m1", 100, "bob@corp.example", {"INBOX", "CATEGORY_PROMOTIONS"},
               {{"List-Id", "<deals.corp.example>"}});
    addPromotion("a1", "archived", "bob@corp.example", Stack::low, false);
    addPromotion("a2", "elsewhere", "bob@corp.example");
    // Recorded under a2 while the pass runs for a1: writing from either account counts, but only
    // the threads of a1 are selected.
    addWrittenTo("a2", "bob@corp.example");

    EXPECT_EQ(write([this](Connection& db) { return restackWrittenTo(db, "a1", labels); }), 1);
    EXPECT_EQ(stackOf("a1", "low"), Stack::mustSee);
    EXPECT_EQ(stackOf("a1", "garbled"), Stack::low);
    EXPECT_EQ(stackOf("a1", "kept"), Stack::mustSee);
    EXPECT_EQ(stackOf("a1", "archived"), Stack::low);
    EXPECT_EQ(stackOf("a2", "elsewhere"), Stack::low) << "another account's threads";
}

// Æ is outside A to Z, so a lowering that folds ASCII alone would leave it as it is and miss the
// stored address.
TEST_F(Restacking, TheWrittenToPassComparesParticipantsLowercasedInFullUnicode) {
    addPromotion("a1", "t1", "Ærø@Corp.Example");
    addWrittenTo("a1", "ærø@corp.example");
    EXPECT_EQ(write([this](Connection& db) { return restackWrittenTo(db, "a1", labels); }), 1);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
}

TEST_F(Restacking, WrittenToCountsAnyAccountsRow) {
    addWrittenTo("a2", "bob@corp.example");
    // The space, the newline and the capitals all go in normalisation, which leaves the address
    // stored for a2.
    EXPECT_TRUE(read([](Connection& db) { return hasWrittenTo(db, " Bob@Corp.Example\n"); }));
    EXPECT_FALSE(read([](Connection& db) { return hasWrittenTo(db, "carol@corp.example"); }));
}

// The sender comes back in lowercase although the message wrote it with capitals. A missing
// account and a missing thread both give none rather than an error.
TEST_F(Restacking, SignalsAndSenderAreReadWithoutDeciding) {
    addPromotion("a1", "t1", "Bob@Corp.Example", Stack::mustSee);
    addWrittenTo("a1", "bob@corp.example");
    const ThreadSignals signals = signalsOf("a1", "t1").value();
    EXPECT_TRUE(signals.hasWrittenToSender);
    EXPECT_EQ(signals.categories, std::set<MailCategory>{MailCategory::promotions});
    EXPECT_EQ(signals.addressing, Addressing::direct);
    EXPECT_EQ(run(threadSender(store, "a1", "t1", labels)), "bob@corp.example");
    EXPECT_EQ(run(threadSender(store, "a9", "t1", labels)), std::nullopt);
    EXPECT_EQ(signalsOf("a1", "missing"), std::nullopt);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
}

}  // namespace
}  // namespace velmo
