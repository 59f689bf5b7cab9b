/*
 * Pins down the card rules with exact numbers and texts. Messages come from one builder, whose
 * position 2 and sender Ann Berg return in the expected labels. A fixed calendar, locale and
 * current time keep the date texts the same on every machine and day. Tables cover the cases where
 * one part's padding or width depends on another's, and single checks cover labels, names and
 * limits.
 */
#include "ui/reading/message_card_layout.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Dereferenced while the program starts, before a test runs, so the time zone and locale named
// here must be available.
const Calendar kCardCalendar = *Calendar::gregorian("UTC", "en_US");
const Locale kCardLocale = *Locale::named("en_US");

ThreadWording::Date cardDate(int month, int day, int hour = 0) { return *kCardCalendar.dateFrom({2025, month, day, hour, 0, 0}); }

// Globals in one file are initialised from top to bottom, so this has to stay below the calendar
// and locale it uses. Against 6 March, 09:00, the tests expect 5 March to read as "Yesterday".
const ThreadWording kCardWording(cardDate(3, 6, 9), kCardCalendar, kCardLocale, {"me@example.com"});

// Leaves the date, unread mark and preview at their defaults; a test that reads labels sets them
// itself.
ThreadMessage cardMessage(ThreadMessage::Content content, bool asksReceipt = false, bool isFromMe = false,
                          int files = 0) {
    ThreadMessage made;
    made.id = "m-2";
    made.position = 2;
    made.content = std::move(content);
    made.summary.from = Participant{"Ann Berg", "ann@example.com"};
    made.summary.asksForReadReceipt = asksReceipt;
    made.summary.isFromMe = isFromMe;
    // Empty attachments are enough, since the layout asks just whether there are files, not what
    // they are.
    for (int i = 0; i < files; ++i) made.files.push_back(AttachmentSummary{});
    return made;
}

const ThreadMessage::Content kConversation = ThreadMessage::Conversation{};
const ThreadMessage::Content kDocument = ThreadMessage::Document{};
const ThreadMessage::Content kMissing = ThreadMessage::Missing{};

// The top paddings differ by case: 16 or 0 for the receipt line, 24 or 4 for the attachments. The
// user's own document asks for a receipt but gets no line, so its attachments are padded as if no
// receipt had been asked for.
TEST(MessageCardRule, PadsTheReceiptLineAndAttachmentRowByTheBodyTheyFollow) {
    const struct {
        const char* name;
        ThreadMessage message;
        std::optional<int> receiptTop;
        std::optional<int> attachmentTop;
    } cases[] = {
        {"document asking for a receipt", cardMessage(kDocument, true, false, 1), 16, 4},
        {"document without a receipt line", cardMessage(kDocument, false, false, 1), std::nullopt, 24},
        {"conversation asking for a receipt", cardMessage(kConversation, true, false, 1), 0, 4},
        {"missing body asking for a receipt", cardMessage(kMissing, true, false, 1), 0, 4},
        {"conversation without a receipt line", cardMessage(kConversation, false, false, 1), std::nullopt, 4},
        {"own document asking for a receipt", cardMessage(kDocument, true, true, 1), std::nullopt, 24},
        {"no files", cardMessage(kDocument, true, false, 0), 16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = MessageCardRule::openCardParts(c.message, true);
        // Presence is asserted first, which stops the test before an empty optional could be
        // dereferenced below.
        ASSERT_EQ(parts.receiptLine.has_value(), c.receiptTop.has_value());
        if (c.receiptTop) EXPECT_EQ(parts.receiptLine->top, *c.receiptTop);
        ASSERT_EQ(parts.attachmentRow.has_value(), c.attachmentTop.has_value());
        if (c.attachmentTop) {
            EXPECT_EQ(parts.attachmentRow->top, *c.attachmentTop);
            EXPECT_EQ(parts.attachmentRow->bottom, 24);
            EXPECT_EQ(parts.attachmentRow->horizontal, 0);
        }
    }
}

TEST(MessageCardRule, ACardWithoutHeaderStartsWithItsBody) {
    const auto headed = MessageCardRule::openCardParts(cardMessage(kConversation), true);
    // The three numbers are top, bottom and horizontal padding, in the order of the fields.
    EXPECT_EQ(headed.header, (CardPadding{20, 0, 24}));
    EXPECT_EQ(headed.divider, (CardPadding{16, 0, 24}));
    EXPECT_EQ(headed.bodyPadding, (CardPadding{16, 20, 24}));

    const auto bare = MessageCardRule::openCardParts(cardMessage(kConversation), false);
    EXPECT_FALSE(bare.header);
    EXPECT_FALSE(bare.divider);
    EXPECT_EQ(bare.body, OpenCardParts::Body::conversation);
    // The top grows from 16 to 20 because no header stands above the body; the other sides stay
    // the same.
    EXPECT_EQ(bare.bodyPadding, (CardPadding{20, 20, 24}));

    // A document lays out its own page edge to edge; a missing body keeps its notice padding.
    EXPECT_EQ(MessageCardRule::openCardParts(cardMessage(kDocument), false).bodyPadding, CardPadding{});
    EXPECT_EQ(MessageCardRule::openCardParts(cardMessage(kMissing), false).bodyPadding, (CardPadding{16, 20, 24}));
}

TEST(MessageCardRule, NamesTheSenderAndReadsTheCardsAloud) {
    auto message = cardMessage(kConversation);
    message.summary.date = cardDate(3, 5, 12);
    message.summary.isUnread = true;
    message.preview = "Lunch?";
    EXPECT_EQ(MessageCardRule::openCardLabel(message, kCardWording), "Message 2, Ann Berg, March 5, unread");
    // The date text is taken from the wording itself, so this line checks which pieces appear and
    // in what order, not how a date is written. The next check asks for "Yesterday" and leaves the
    // form of the time open.
    EXPECT_EQ(MessageCardRule::foldedCardLabel(message, kCardWording),
              "Ann Berg, Unread, Lunch?, " + kCardWording.messageDate(message.summary.date));
    EXPECT_TRUE(MessageCardRule::foldedCardLabel(message, kCardWording).find("Yesterday") != std::string::npos);

    // With the unread mark and the preview both gone, their commas must go too.
    message.summary.isUnread = false;
    message.preview.clear();
    EXPECT_EQ(MessageCardRule::foldedCardLabel(message, kCardWording),
              "Ann Berg, " + kCardWording.messageDate(message.summary.date));

    // One summary is built up step by step: no sender, then an address without a name, then the
    // user's own mail. The sender is still set in the last step, which shows that "You" wins over
    // it.
    MessageSummary summary;
    EXPECT_EQ(MessageCardRule::displayName(summary), "Unknown sender");
    summary.from = Participant{"", "bo@example.com"};
    EXPECT_EQ(MessageCardRule::displayName(summary), "bo@example.com");
    summary.isFromMe = true;
    EXPECT_EQ(MessageCardRule::displayName(summary), "You");
    EXPECT_EQ(MessageCardRule::indent(summary), 32);

    EXPECT_EQ(MessageCardRule::replyLabel(true, "Olivia"), "Reply to this message from Olivia");
    EXPECT_EQ(MessageCardRule::replyLabel(true, ""), "Reply to this message");
    // The sender's name is left out when replying is not possible, and the note's capitals are
    // lowered.
    EXPECT_EQ(MessageCardRule::replyLabel(false, "Olivia"), "Reply, not available yet");
}

// Every row measures sender 80, preview 200 and date 60 with gaps of 8, which together need 356
// points. At 150, 82 are left after the date; the sender takes 80, and the remaining 2 are less
// than a gap, so the preview gets 0. At 40 the date still keeps its 60.
TEST(MessageCardRule, AFoldedLineGivesUpThePreviewFirstThenTheSenderNeverTheDate) {
    const struct {
        const char* name;
        int available;
        MessageCardRule::FoldedLineWidths expected;
    } cases[] = {
        {"everything fits", 400, {80, 200, 60}},
        {"the preview is cut", 250, {80, 94, 60}},
        {"no room for the preview", 150, {80, 0, 60}},
        {"the sender is cut", 100, {32, 0, 60}},
        {"only the date", 40, {0, 0, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageCardRule::foldedLineWidths(c.available, 80, 200, 60, 8), c.expected);
    }
    // 80 + 8 + 112 is exactly 200, so an exact fit counts and one point less does not.
    EXPECT_TRUE(MessageCardRule::nameAndAddressFit(200, 80, 112, 8));
    EXPECT_FALSE(MessageCardRule::nameAndAddressFit(199, 80, 112, 8));
}

}  // namespace
}  // namespace velmo
