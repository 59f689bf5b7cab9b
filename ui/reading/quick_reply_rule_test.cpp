/*
 * Tests the choice of quick replies and the recognition of invitations. Two builders make messages
 * and calendar attachments with defaults, so each case spells out only what matters to it. The
 * first test covers who wrote the last message and its mode; the second runs one table through
 * both functions.
 */
#include "ui/reading/quick_reply_rule.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Spelled out here instead of taken from the rule's own arrays, so a changed answer or order fails
// the tests.
const std::vector<std::string> kPlain{"Yes", "No", "Thanks"};
const std::vector<std::string> kInvitation{"Yes", "No", "Maybe"};

// The defaults describe a conversation message from someone else without files, the case that gets
// the plain answers under an ordinary subject.
ThreadMessage replyMessage(std::string id, bool fromMe = false, MessageMode mode = MessageMode::conversation,
                           std::vector<AttachmentSummary> files = {}) {
    ThreadMessage message;
    message.id = std::move(id);
    message.summary.id = message.id;
    message.summary.isFromMe = fromMe;
    message.mode = mode;
    message.files = std::move(files);
    return message;
}

// The name is copied into the attachment id before it is moved into the filename; the other order
// would read a moved-from string. With no type given, only the name can mark the file as a
// calendar.
AttachmentSummary calendarFile(std::string name, std::optional<std::string> type = std::nullopt) {
    AttachmentSummary attachment;
    attachment.messageID = "m2";
    attachment.attachmentID = name;
    attachment.filename = std::move(name);
    attachment.mimeType = std::move(type);
    return attachment;
}

TEST(QuickReplyRule, AnswersOnlyTheLastMessageOfOthers) {
    // An empty thread has no last message to look at, so it must return before back() is called.
    EXPECT_TRUE(QuickReplyRule::replies({}, "Lunch?").empty());
    // The reply goes to the last message, whatever came before it.
    EXPECT_EQ(QuickReplyRule::replies({replyMessage("m1", true), replyMessage("m2")}, "Lunch?"), kPlain);
    EXPECT_TRUE(QuickReplyRule::replies({replyMessage("m1"), replyMessage("m2", true)}, "Lunch?").empty());
    // The user's own invitation needs no answer from them.
    const auto ownInvitation = replyMessage("m1", true, MessageMode::conversation, {calendarFile("a.ics")});
    // File and subject both say invitation here, so the empty result shows that authorship is
    // checked first.
    EXPECT_TRUE(QuickReplyRule::replies({ownInvitation}, "Invitation: Lunch").empty());
    // A document that is no invitation gets nothing; one that is gets the invitation answers.
    EXPECT_TRUE(QuickReplyRule::replies({replyMessage("m1", false, MessageMode::document)}, "News").empty());
    const auto invitingDocument = replyMessage("m1", false, MessageMode::document, {calendarFile("X.ICS")});
    EXPECT_EQ(QuickReplyRule::replies({invitingDocument}, "News"), kInvitation);
}

TEST(QuickReplyRule, RecognisesInvitationsByFileOrSubject) {
    struct Case {
        const char* what;
        std::vector<AttachmentSummary> files;
        std::string subject;
        bool invitation;
    };
    // Cases with files use the subject "Team", which never matches, so the file alone decides.
    // Cases without files leave the decision to the subject.
    const Case cases[] = {
        {"calendar name in capitals", {calendarFile("X.ICS")}, "Team", true},
        {"calendar type in any case", {calendarFile("invite", "Text/Calendar")}, "Team", true},
        {"a later file is a calendar",
         {calendarFile("agenda.pdf", "application/pdf"), calendarFile("meet.ics")},
         "Team",
         true},
        {"German subject in any case", {}, "EINLADUNG: Sommerfest", true},
        {"English subject", {}, "invitation: Offsite @ Fri", true},
        {"the prefix must open the subject", {}, "Re: Invitation: Offsite", false},
        {"no colon", {}, "Invitation to lunch", false},
        {"ics not at the end", {calendarFile("notes.ics.txt", "text/plain")}, "Team", false},
        {"other files", {calendarFile("cal.pdf", "application/pdf")}, "Team", false},
        {"nothing", {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = replyMessage("m2", false, MessageMode::conversation, c.files);
        EXPECT_EQ(QuickReplyRule::isInvitation(message, c.subject), c.invitation);
        // The message is a conversation from someone else, so one of the two lists must come back,
        // never an empty one.
        EXPECT_EQ(QuickReplyRule::replies({message}, c.subject), c.invitation ? kInvitation : kPlain);
    }
}

}  // namespace
}  // namespace velmo
