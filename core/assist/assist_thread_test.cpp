/*
 * Checks the loading of a conversation against a real store, and the counting and scope rules on
 * plain values. The fixture's helpers insert threads, messages and bodies as separate writes, so a
 * test can leave out a body or add rows in any order. Reading then goes through assistThread(), as
 * it does outside the tests.
 */
#include "core/assist/assist_thread.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"

namespace velmo {
namespace {

class AssistThreadTest : public NoteRowsTest {
protected:
    void addThread(const std::string& id, std::optional<std::string> subject) {
        MailThread thread{.accountID = "a1", .id = id, .subject = std::move(subject), .lastDate = Timestamp{9}};
        auto work = [&thread](Connection& db) { MailRecords::insert(db, thread); };
        run(store.write(work));
    }
    // Messages go to thread "t1" unless told otherwise, the thread read() asks for by default.
    void addMessage(const std::string& id, std::int64_t date, std::optional<MailAddress> from = std::nullopt,
                    std::string threadID = "t1") {
        Message message{.accountID = "a1", .id = id, .threadID = std::move(threadID), .from = std::move(from),
                        .date = Timestamp{date}};
        auto work = [&message](Connection& db) { MailRecords::insert(db, message); };
        run(store.write(work));
    }
    // The HTML part is always filled, so passing nullopt gives a body that has HTML but no plain
    // text.
    void addBody(const std::string& messageID, std::optional<std::string> text) {
        MessageBody body{.accountID = "a1", .messageID = messageID, .html = "<p>ignored</p>", .text = std::move(text)};
        auto work = [&body](Connection& db) { MailRecords::insert(db, body); };
        run(store.write(work));
    }
    std::optional<AssistThread> read(std::string threadID = "t1", std::string accountID = "a1") {
        return run(assistThread(store, std::move(accountID), std::move(threadID)));
    }
};

// A missing thread row yields none, while a row without messages yields a thread with an empty
// list. The same thread id under another account is also none.
TEST_F(AssistThreadTest, AnUnknownThreadIsNoneAndOneWithoutMessagesIsEmpty) {
    EXPECT_EQ(read("missing"), std::nullopt);
    addThread("t1", std::nullopt);
    EXPECT_EQ(read(), (AssistThread{.id = "t1", .subject = std::nullopt, .messages = {}}));
    EXPECT_EQ(read("t1", "a2"), std::nullopt);
}

TEST_F(AssistThreadTest, ReadsMessagesOldestFirstWithTheirPlainText) {
    addThread("t1", "Lunch");
    const MailAddress anna{.name = "Anna", .email = "anna@example.com"};
    // Inserted newest first, so the expected order cannot come from insertion alone.
    addMessage("m3", 3'000);
    addMessage("m1", 1'000, anna);
    addMessage("m2b", 2'000);
    addMessage("m2a", 2'000);
    // Its date lies between m1 and the two messages of date 2'000, so it would appear at index 1
    // if messages of other threads were let in.
    addMessage("other", 1'500, anna, "t2");
    addBody("m1", "Noon?");
    addBody("m2a", std::nullopt);
    addBody("m2b", "Yes.");

    const std::optional<AssistThread> thread = read();
    ASSERT_TRUE(thread);
    const auto& messages = thread->messages;
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], (AssistThreadMessage{.from = anna, .date = Timestamp{1'000}, .text = "Noon?"}));
    // Equal dates keep the order in which the store reads the thread's messages.
    const std::vector<Message> readOrder =
        store.readSync([](Connection& db) { return Message::fetchThreadMessages(db, "a1", "t1"); });
    ASSERT_EQ(readOrder.size(), 4u);
    // Indexes 1 and 2 are m2a and m2b, whose dates are equal. The expected text follows whichever
    // order the store returned, so the test assumes no tie-break of its own.
    for (std::size_t i : {1u, 2u}) {
        const std::optional<std::string> text = readOrder[i].id == "m2b" ? std::optional<std::string>("Yes.") : std::nullopt;
        EXPECT_EQ(messages[i], (AssistThreadMessage{.from = std::nullopt, .date = Timestamp{2'000}, .text = text}));
    }
    EXPECT_EQ(messages[3], (AssistThreadMessage{.from = std::nullopt, .date = Timestamp{3'000}, .text = std::nullopt}));
    EXPECT_EQ(thread->subject, "Lunch");
    // m2a has a body without plain text and m3 has no body at all.
    EXPECT_EQ(thread->messagesWithoutText(), 2);
}

// Three of the five count: the absent text, the empty one and the one of white space, which
// includes a no-break space. "\n ok \n" holds text despite the line breaks around it.
TEST(AssistThread, CountsBlankAndMissingTextsAsWithoutText) {
    const AssistThread thread{.id = "t",
                              .subject = std::nullopt,
                              .messages = {{.text = std::nullopt},
                                           {.text = ""},
                                           {.text = " \n\t\r\n\u00a0"},
                                           {.text = "x"},
                                           {.text = "\n ok \n"}}};
    EXPECT_EQ(thread.messagesWithoutText(), 3);
}

// With 8 messages, latest(9) is capped at 8, and zero or a negative count takes none.
TEST(AssistThreadScope, TakesTheLastMessagesOrAll) {
    EXPECT_EQ(AssistThreadScope::latest(5).windowSize(8), 5u);
    EXPECT_EQ(AssistThreadScope::latest(9).windowSize(8), 8u);
    EXPECT_EQ(AssistThreadScope::latest(0).windowSize(8), 0u);
    EXPECT_EQ(AssistThreadScope::latest(-3).windowSize(8), 0u);
    EXPECT_EQ(AssistThreadScope::all().windowSize(8), 8u);
    EXPECT_NE(AssistThreadScope::latest(5), AssistThreadScope::all());
    EXPECT_NE(AssistThreadScope::latest(5), AssistThreadScope::latest(4));
    // Equal scopes must hash alike. Nothing is asserted about the hashes of different scopes,
    // since those may collide.
    EXPECT_EQ(std::hash<AssistThreadScope>{}(AssistThreadScope::latest(5)),
              std::hash<AssistThreadScope>{}(AssistThreadScope::latest(5)));
}

}  // namespace
}  // namespace velmo
