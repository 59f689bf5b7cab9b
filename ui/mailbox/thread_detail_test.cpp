/*
 * Covers the equality, identity and hashing of an opened thread's parts, and the exact texts that
 * body states and pane actions are read from. Most tests copy or rebuild a value and change one
 * thing, to show whether that change counts.
 */
#include "ui/mailbox/thread_detail.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ui/commands/thread_pane_action.hpp"

namespace velmo {
namespace {

TEST(MessageSummary, AnAbsentPrecedenceDiffersFromAnEmptyOne) {
    MessageSummary absent{.id = "m1", .to = {Participant{"", "a@example.com"}}, .cc = {Participant{"", "b@x.org"}}};
    MessageSummary empty = absent;
    empty.precedence = "";
    EXPECT_NE(absent, empty);
    // One To and one Cc recipient; the unset Bcc list adds 0.
    EXPECT_EQ(absent.recipientCount(), 2u);
}

TEST(MessageBodyState, ReadsOnlyTheExactStoredTexts) {
    EXPECT_EQ(fromRaw<MessageBodyState>("failed"), MessageBodyState::failed);
    for (const char* text : {"Failed", "LOADED", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromRaw<MessageBodyState>(text), std::nullopt);
    }
}

TEST(ThreadPaneAction, ListsFourteenCasesByTheirExactNames) {
    EXPECT_EQ(fromRaw<ThreadPaneAction>("replyAll"), ThreadPaneAction::replyAll);
    EXPECT_EQ(fromRaw<ThreadPaneAction>("replyall"), std::nullopt);
    const auto cases = allCases<ThreadPaneAction>();
    // Must be an ASSERT: front and back below are undefined on an empty list, so the test has to
    // stop here.
    ASSERT_EQ(cases.size(), 14u);
    EXPECT_EQ(cases.front(), ThreadPaneAction::archive);
    EXPECT_EQ(cases.back(), ThreadPaneAction::expand);
    EXPECT_EQ(rawValue(ThreadPaneAction::downloadAttachments), "downloadAttachments");
}

TEST(AttachmentSummary, IdentityJoinsTheTwoIdsUnchanged) {
    const AttachmentSummary plain{.messageID = "m1", .attachmentID = "a2", .filename = "report.pdf"};
    AttachmentSummary downloaded = plain;
    downloaded.isDownloaded = true;
    downloaded.filename = "other.pdf";
    EXPECT_EQ(plain.id(), "m1/a2");
    // Identity ignores the file name and download state, while equality on the next line sees
    // both.
    EXPECT_EQ(downloaded.id(), plain.id());
    EXPECT_NE(downloaded, plain);

    const AttachmentSummary slashed{.messageID = "m1", .attachmentID = "part/2"};
    EXPECT_EQ(slashed.id(), "m1/part/2");
    EXPECT_FALSE(plain.isInline());
    // Having a content id is what counts, not what it says.
    EXPECT_TRUE((AttachmentSummary{.contentID = ""}).isInline());
}

TEST(ThreadDetail, BodiesCompareRegardlessOfInsertionOrder) {
    ThreadDetail first{.id = ThreadID{"acc", "t1"}};
    first.bodies.emplace("m1", MessageContent{.html = "<p>Hi</p>"});
    first.bodies.emplace("m2", MessageContent{.text = "Hi"});
    ThreadDetail second{.id = ThreadID{"acc", "t1"}};
    second.bodies.emplace("m2", MessageContent{.text = "Hi"});
    second.bodies.emplace("m1", MessageContent{.html = "<p>Hi</p>"});
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<ThreadDetail>{}(first), std::hash<ThreadDetail>{}(second));
    // The entry already exists, so this only adds an HTML form beside its text; an html that is
    // set differs from an absent one.
    second.bodies["m2"].html = "";
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace velmo
