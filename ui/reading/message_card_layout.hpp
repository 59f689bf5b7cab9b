#pragma once
// What an item of the reading pane shows, decided apart from the toolkit: which parts an open
// message card holds with their paddings, how a folded card's line gives up width, and the texts
// the cards are read aloud by. Every function is pure.
#include <optional>
#include <string>

#include "ui/reading/thread_message.hpp"
#include "ui/reading/thread_wording.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

// Space around one part of a card, in points.
struct CardPadding {
    int top = 0;
    int bottom = 0;
    int horizontal = 0;

    bool operator==(const CardPadding&) const = default;
};

// The parts of an open card, top to bottom; a part that is not shown is none.
struct OpenCardParts {
    enum class Body { conversation, document, missing };

    std::optional<CardPadding> header;
    std::optional<CardPadding> divider;
    Body body = Body::missing;
    CardPadding bodyPadding;
    std::optional<CardPadding> receiptLine;
    std::optional<CardPadding> attachmentRow;

    bool operator==(const OpenCardParts&) const = default;
};

namespace MessageCardRule {

// The user's own messages start this much further in; the earlier line never does.
inline constexpr int ownMessageIndent = 32;
inline constexpr double openCardRadius = 20;
inline constexpr double foldedCardRadius = 12;
inline constexpr double earlierLineRadius = 8;
inline constexpr int foldedCardMinimumHeight = 44;
inline constexpr int earlierLineMinimumHeight = 28;
inline constexpr int foldedCardPadding = 24;
inline constexpr int earlierLinePadding = 20;
inline constexpr int unreadMarkInset = 9;
inline constexpr int lineSpacing = 8;
inline constexpr std::string_view foldedCardHint = "Opens the message";
inline constexpr std::string_view earlierLineHint = "Shows them";
inline constexpr std::string_view receiptHint = "Tells the sender the mail was shown. You can undo it for ten seconds.";
inline constexpr std::string_view recipientsHint = "Shows every recipient with their address";

[[nodiscard]] OpenCardParts openCardParts(const ThreadMessage& message, bool showsHeader);
[[nodiscard]] int indent(const MessageSummary& summary) noexcept;

// "You" for the user's own mail, else the sender's name or address, else "Unknown sender".
[[nodiscard]] std::string displayName(const MessageSummary& summary);
// "Message 2, Ann Berg, 5 March, unread".
[[nodiscard]] std::string openCardLabel(const ThreadMessage& message, const ThreadWording& wording);
// "Message from Ann Berg": what a screen reader calls a body shown as a page.
[[nodiscard]] std::string bodyLabel(const ThreadMessage& message);
// "Ann Berg, Unread, Lunch?, Yesterday, 12:30": the preview only when there is one.
[[nodiscard]] std::string foldedCardLabel(const ThreadMessage& message, const ThreadWording& wording);
// "Reply", or "Reply, not available yet" while replying is not possible.
[[nodiscard]] std::string replyLabel(bool canReply, const std::string& sender);

// Widths for a folded card's sender, preview and date inside `available` points with `spacing`
// between the parts and at least `spacing` before the date: the date keeps its width, the preview
// gives up its width first, then the sender.
struct FoldedLineWidths {
    int sender = 0;
    int preview = 0;
    int date = 0;

    bool operator==(const FoldedLineWidths&) const = default;
};
[[nodiscard]] FoldedLineWidths foldedLineWidths(int available, int sender, int preview, int date, int spacing) noexcept;

// Whether a sender's name and address stand side by side, `spacing` apart, in `available` points.
[[nodiscard]] bool nameAndAddressFit(int available, int name, int address, int spacing) noexcept;

}  // namespace MessageCardRule

}  // namespace velmo
