/*
 * Tests the folding rules on small built threads. foldingThread and foldingMessage make the input,
 * items turns it into lines, and foldingShape shortens those to words so that a whole pane can be
 * compared as one list. The first tests set the folding choices directly; the last one builds them
 * through opening and closing.
 */
#include "ui/reading/thread_folding.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Builds a message whose id is "m" plus its position. The defaults make it read, in conversation
// mode and from one fixed sender, so a test names only what it varies.
ThreadMessage foldingMessage(int position, bool unread = false, std::string sender = "ada@example.org",
                             std::chrono::seconds at = 0s, MessageMode mode = MessageMode::conversation) {
    ThreadMessage message;
    message.id = "m" + std::to_string(position);
    message.position = position;
    message.summary.id = message.id;
    message.summary.isUnread = unread;
    message.summary.from = Participant{"", std::move(sender)};
    // The rules compare dates only with each other, so the base has no effect on the results and
    // just the offset matters.
    message.summary.date = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50) + at);
    message.mode = mode;
    return message;
}

// Each item as a short word: "earlier 2", "folded m1", "m3" (open with header), "m4~" (runs on).
std::vector<std::string> foldingShape(const std::vector<ThreadItem>& items) {
    std::vector<std::string> shape;
    for (const auto& item : items) {
        if (const auto* earlier = std::get_if<ThreadItem::Earlier>(&item.value)) {
            shape.push_back("earlier " + std::to_string(earlier->count));
        } else if (const auto* folded = std::get_if<ThreadItem::Folded>(&item.value)) {
            shape.push_back("folded " + folded->message.id);
        } else {
            const auto& open = std::get<ThreadItem::Open>(item.value);
            shape.push_back(open.message.id + (open.showsHeader ? "" : "~"));
        }
    }
    return shape;
}

// Builds m1 up to the count, unread from firstUnread on; 0 leaves them all read. foldingThread(5,
// 3) has m1 and m2 read, so the anchor is index 2.
std::vector<ThreadMessage> foldingThread(int count, int firstUnread = 0) {
    std::vector<ThreadMessage> messages;
    // An hour apart, so no message runs on from another.
    for (int i = 1; i <= count; ++i)
        messages.push_back(
            foldingMessage(i, i >= firstUnread && firstUnread > 0, "ada@example.org", std::chrono::seconds(3600 * i)));
    return messages;
}

using Shape = std::vector<std::string>;

TEST(ThreadFoldingRule, FoldsTheHistoryBeforeTheReadingAnchor) {
    ThreadFolding fresh;
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(1), fresh)), (Shape{"m1"}));
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(1, 1), fresh)), (Shape{"m1"}));
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(2), fresh)), (Shape{"folded m1", "m2"}));
    // Anchor index 2 puts m1 and m2 behind the line; with all five read, the anchor is the last
    // message and four go behind it.
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(5, 3), fresh)),
              (Shape{"earlier 2", "m3", "m4", "m5"}));
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(5), fresh)), (Shape{"earlier 4", "m5"}));
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(5, 1), fresh)),
              (Shape{"m1", "m2", "m3", "m4", "m5"}));
    EXPECT_TRUE(ThreadFoldingRule::items({}, fresh).empty());
    EXPECT_EQ(ThreadFoldingRule::anchor({}), std::nullopt);

    // Once the earlier messages are shown the walk starts at m1, though the anchor is still the
    // last message.
    ThreadFolding showing;
    showing.showsEarlier = true;
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(foldingThread(3), showing)), (Shape{"m1", "m2", "m3"}));
}

TEST(ThreadFoldingRule, DocumentsFoldUnlessOpenedOrLastAndOpenedWinsOverClosed) {
    // m1 is unread, so the anchor is 0 and no earlier line gets in the way of the documents.
    auto messages = foldingThread(3, 1);
    messages[1].mode = MessageMode::document;
    messages[2].mode = MessageMode::document;
    ThreadFolding folding;
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(messages, folding)), (Shape{"m1", "folded m2", "m3"}));
    // The sets are filled by hand, because opening and closing would not leave m2 in both. m2 is
    // open as opened is checked first; m3 folds although it is last.
    folding.opened = {"m2"};
    folding.closed = {"m2", "m3"};
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(messages, folding)), (Shape{"m1", "m2", "folded m3"}));
}

TEST(ThreadFoldingRule, AMessageRunsOnFromTheSameSenderWithinTenMinutes) {
    const struct {
        const char* name;
        std::chrono::seconds second;
        std::string sender;
        bool runsOn;
    } cases[] = {
        {"600 s later", 600s, "ada@example.org", true},
        {"601 s later", 601s, "ada@example.org", false},
        {"dated earlier", -1s, "ada@example.org", false},
        {"another sender", 60s, "bob@example.org", false},
        {"same address, other case", 60s, "Ada@example.org", false},
    };
    for (const auto& c : cases) {
        // Both are unread so the walk starts at m1; if they were read, m1 would be folded and m2
        // would have no open message to run on from.
        const std::vector<ThreadMessage> messages = {foldingMessage(1, true, "ada@example.org", 1000s),
                                                     foldingMessage(2, true, c.sender, 1000s + c.second)};
        EXPECT_EQ(foldingShape(ThreadFoldingRule::items(messages, {})), (Shape{"m1", c.runsOn ? "m2~" : "m2"}))
            << c.name;
    }
    auto noSender = foldingMessage(1, true);
    noSender.summary.from.reset();
    auto alsoNone = foldingMessage(2, true, "", 10s);
    alsoNone.summary.from.reset();
    // Two missing senders count as equal, and the 10 s gap is within the window.
    EXPECT_TRUE(ThreadFoldingRule::continues(alsoNone, &noSender));
    EXPECT_FALSE(ThreadFoldingRule::continues(foldingMessage(2, true, "ada@example.org", 10s), &noSender));
    auto fromMe = foldingMessage(2, true, "ada@example.org", 10s);
    fromMe.summary.isFromMe = true;
    EXPECT_FALSE(ThreadFoldingRule::continues(fromMe, &noSender));

    // After a folded card the next open message shows its header again.
    auto messages = std::vector<ThreadMessage>{foldingMessage(1, true), foldingMessage(2, true, "ada@example.org", 60s),
                                               foldingMessage(3, true, "ada@example.org", 120s)};
    messages[1].mode = MessageMode::document;
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(messages, {})), (Shape{"m1", "folded m2", "m3"}));
}

TEST(ThreadFolding, OpeningBehindTheAnchorRevealsTheEarlierMessages) {
    const auto messages = foldingThread(5, 3);
    const ThreadFolding opened = ThreadFolding{}.opening("m1", messages);
    EXPECT_TRUE(opened.showsEarlier);
    EXPECT_EQ(opened.opened, (std::set<std::string>{"m1"}));
    // No message has the id m9, so the choices come back unchanged.
    EXPECT_EQ(ThreadFolding{}.opening("m9", messages), ThreadFolding{});
    // m4 is index 3, past the anchor at 2, so it was already in view.
    EXPECT_FALSE(ThreadFolding{}.opening("m4", messages).showsEarlier);

    // m1 moves from opened to closed, and m5 is closed although it is last; the earlier messages
    // stay revealed.
    const ThreadFolding closed = opened.closing("m1").closing("m5");
    EXPECT_TRUE(closed.showsEarlier);
    EXPECT_TRUE(closed.opened.empty());
    EXPECT_EQ(foldingShape(ThreadFoldingRule::items(messages, closed)),
              (Shape{"folded m1", "m2", "m3", "m4", "folded m5"}));
    EXPECT_EQ(closed.opening("m5", messages).closed, (std::set<std::string>{"m1"}));
}

}  // namespace
}  // namespace velmo
