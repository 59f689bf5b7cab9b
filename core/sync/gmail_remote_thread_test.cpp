/*
 * Checks which messages a converted thread keeps and in what order, then tests sortMessagesByDate
 * directly on messages built by hand.
 */
#include "core/sync/gmail_remote_thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

std::vector<std::string> ids(const std::vector<RemoteMessage>& messages) {
    std::vector<std::string> out;
    for (const RemoteMessage& message : messages) out.push_back(message.id);
    return out;
}

// m0 has no internalDate, counts as 0 and comes first. m1 and m2 share 200, so the id puts m1
// ahead although m2 arrives earlier. The DRAFT and SPAM messages are dropped, while m0 and m1,
// which have no labels, stay.
TEST(GmailRemoteThread, DropsDraftsAndOrdersByDateThenID) {
    const RemoteThread thread = remoteThreadFromGmail(decodeGmailRecord<GmailThread>(R"({
        "id": "t1", "historyId": "77", "snippet": "not used",
        "messages": [
            {"id": "m3", "internalDate": "300", "labelIds": ["INBOX"]},
            {"id": "d1", "internalDate": "100", "labelIds": ["DRAFT"]},
            {"id": "m2", "threadId": "t1", "internalDate": "200", "labelIds": ["SENT"]},
            {"id": "m1", "internalDate": "200"},
            {"id": "s1", "internalDate": "50", "labelIds": ["SPAM", "UNREAD"]},
            {"id": "m0"}
        ]
    })"));
    EXPECT_EQ(thread.id, "t1");
    EXPECT_EQ(thread.historyID, "77");
    EXPECT_TRUE(thread.isComplete);
    EXPECT_EQ(ids(thread.messages), (std::vector<std::string>{"m0", "m1", "m2", "m3"}));
    // Only m2 carries its own threadId; the others take the thread's id as fallback.
    for (const RemoteMessage& message : thread.messages) EXPECT_EQ(message.threadID, "t1");
}

TEST(GmailRemoteThread, AThreadWithoutMessagesIsCompleteAndEmpty) {
    const RemoteThread thread = remoteThreadFromGmail(decodeGmailRecord<GmailThread>(R"({"id": "t2", "messages": []})"));
    EXPECT_EQ(thread, (RemoteThread{.id = "t2", .isComplete = true}));
}

// A negative date sorts before the rest, and ids compare by character code, so "B" precedes "a".
TEST(RemoteMessage, SortKeepsTheOrderOfMessagesEqualInDateAndID) {
    std::vector<RemoteMessage> messages = {
        {.id = "b", .date = Timestamp{2}, .subject = "first b"},
        {.id = "a", .date = Timestamp{2}},
        {.id = "b", .date = Timestamp{2}, .subject = "second b"},
        {.id = "z", .date = Timestamp{-5}},
        {.id = "B", .date = Timestamp{2}},
    };
    sortMessagesByDate(messages);
    EXPECT_EQ(ids(messages), (std::vector<std::string>{"z", "B", "a", "b", "b"}));
    // The ids cannot tell the two "b" messages apart, so their subjects show that the input order
    // survived.
    EXPECT_EQ(messages[3].subject, "first b");
    EXPECT_EQ(messages[4].subject, "second b");
}

}  // namespace
}  // namespace velmo
