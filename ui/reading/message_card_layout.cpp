/*
 * Decides from a message's data which parts an open card shows and with what padding, how a folded
 * line shares out its width, and what the cards are called when read aloud. The paddings depend on
 * one another: the body kind sets the space around the body, that decides the gap above the
 * receipt line, and both decide the gap above the attachments. The spoken labels share one rule
 * for naming the sender, so open and folded cards use the same name. Widths and paddings are whole
 * points, and nothing is kept between calls.
 */
#include "ui/reading/message_card_layout.hpp"

#include <algorithm>
#include <variant>

#include "ui/reading/thread_toolbar.hpp"

namespace velmo {
namespace MessageCardRule {

namespace {
constexpr int kCardSide = 24;
}  // namespace

OpenCardParts openCardParts(const ThreadMessage& message, bool showsHeader) {
    OpenCardParts parts;
    if (showsHeader) {
        parts.header = CardPadding{.top = 20, .bottom = 0, .horizontal = kCardSide};
        parts.divider = CardPadding{.top = 16, .bottom = 0, .horizontal = kCardSide};
    }
    const bool isDocument = message.isDocument();
    if (std::holds_alternative<ThreadMessage::Conversation>(message.content)) {
        parts.body = OpenCardParts::Body::conversation;
        // Without a header the body is the first part of the card, so it takes the 20 points the
        // header would have had above it.
        parts.bodyPadding = {.top = showsHeader ? 16 : 20, .bottom = 20, .horizontal = kCardSide};
    } else if (isDocument) {
        parts.body = OpenCardParts::Body::document;
        // A document gets no padding at all, so the parts below it have to bring their own gap.
        parts.bodyPadding = {};
    } else {
        // Any content that is neither a conversation nor a document ends up here.
        parts.body = OpenCardParts::Body::missing;
        parts.bodyPadding = {.top = 16, .bottom = 20, .horizontal = kCardSide};
    }
    // The user is never asked for a receipt of their own mail.
    if (message.summary.asksForReadReceipt && !message.summary.isFromMe) {
        // Other bodies already leave 20 points below them; after a document the line adds its own
        // 16.
        parts.receiptLine = CardPadding{.top = isDocument ? 16 : 0, .bottom = 20, .horizontal = kCardSide};
    }
    if (!message.files.empty()) {
        // Reads `receiptLine`, so it must come after that is decided. The gap above the row is 24
        // points either way: 20 left by the part above plus 4, or the full 24 straight after a
        // document.
        parts.attachmentRow = CardPadding{.top = isDocument && !parts.receiptLine ? 24 : 4, .bottom = 24, .horizontal = 0};
    }
    return parts;
}

int indent(const MessageSummary& summary) noexcept { return summary.isFromMe ? ownMessageIndent : 0; }

std::string displayName(const MessageSummary& summary) {
    // Tested before the sender, so the user's own mail reads "You" even when it carries a name.
    if (summary.isFromMe) return "You";
    if (summary.from) return summary.from->displayName();
    return "Unknown sender";
}

std::string openCardLabel(const ThreadMessage& message, const ThreadWording& wording) {
    std::string label = "Message " + std::to_string(message.position) + ", " + displayName(message.summary) + ", " +
                        wording.longDate(message.summary.date);
    if (message.summary.isUnread) label += ", unread";
    return label;
}

std::string bodyLabel(const ThreadMessage& message) { return "Message from " + displayName(message.summary); }

std::string foldedCardLabel(const ThreadMessage& message, const ThreadWording& wording) {
    std::string label = displayName(message.summary);
    if (message.summary.isUnread) label += ", Unread";
    if (!message.preview.empty()) label += ", " + message.preview;
    label += ", " + wording.messageDate(message.summary.date);
    return label;
}

std::string replyLabel(bool canReply, const std::string& sender) {
    // Heard apart from the toolbar's Reply and the reply bar's "Reply to <sender>": the card's
    // answers the message it stands on.
    if (canReply) return sender.empty() ? "Reply to this message" : "Reply to this message from " + sender;
    std::string note(ThreadToolbarItem::unavailableNote);
    // Lowers A to Z alone, whatever the locale; other bytes, such as those of UTF-8 letters, pass
    // unchanged.
    std::transform(note.begin(), note.end(), note.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return "Reply, " + note;
}

// With 250 available, sender 80, preview 200, date 60 and spacing 8, 182 points are left after the
// date and its gap. The sender takes 80, the second gap 8, and the preview is cut to 94. The date
// is never cut, so the result can be wider than `available`.
FoldedLineWidths foldedLineWidths(int available, int sender, int preview, int date, int spacing) noexcept {
    FoldedLineWidths widths{.sender = std::max(0, sender), .preview = std::max(0, preview), .date = std::max(0, date)};
    // The date and the gap before it come first; whatever is left goes to the sender, then the preview.
    int left = std::max(0, available - widths.date - spacing);
    widths.sender = std::min(widths.sender, left);
    left -= widths.sender;
    // An absent preview needs no gap. The floor at 0 matters when less than one gap is left.
    left = std::max(0, left - (widths.preview > 0 ? spacing : 0));
    widths.preview = std::min(widths.preview, left);
    return widths;
}

bool nameAndAddressFit(int available, int name, int address, int spacing) noexcept {
    return name + spacing + address <= available;
}

}  // namespace MessageCardRule
}  // namespace velmo
