#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/content/message_mode.hpp"
#include "ui/reading/link_detector.hpp"
#include "ui/reading/shared_value.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

// Plain text with its links: each link a byte range of the text and the address it opens.
struct LinkedText {
    struct Link {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string target;

        bool operator==(const Link&) const = default;
    };

    std::string text;
    std::vector<Link> links;

    bool operator==(const LinkedText&) const = default;
};

// A stretch of a message's own text: a paragraph, or lines quoted from earlier mail.
struct TextBlock {
    enum class Kind { paragraph, quote };

    Kind kind = Kind::paragraph;
    LinkedText text;

    bool operator==(const TextBlock&) const = default;
};

// One message of an opened thread as the reading pane shows it.
struct ThreadMessage {
    // The sender's own text as blocks; `full`, the whole plain text, only when quoted history or a
    // signature was cut from it, so the reader can ask for everything. Both are shared by the
    // copies of a message: the pane copies and compares every message of a long thread at each
    // new detail.
    struct Conversation {
        SharedValue<std::vector<TextBlock>> own;
        std::optional<SharedValue<std::string>> full;

        bool operator==(const Conversation&) const = default;
    };
    // The stored body, rendered as a page elsewhere.
    struct Document {
        MessageContent body;

        bool operator==(const Document&) const = default;
    };
    // Nothing to show yet, and why: none, loading or failed (never loaded).
    struct Missing {
        MessageBodyState state = MessageBodyState::none;

        bool operator==(const Missing&) const = default;
    };
    using Content = std::variant<Conversation, Document, Missing>;

    // A preview holds at most this many characters.
    static constexpr std::size_t kPreviewLength = 160;

    std::string id;
    int position = 1;  // 1-based place in the thread
    MessageSummary summary;
    MessageMode mode = MessageMode::conversation;
    Content content = Missing{};
    std::vector<AttachmentSummary> files;  // attachments without a content id, in stored order
    std::string preview;
    int trackedLinkCount = 0;  // distinct links of the text whose tracking was cleaned off

    [[nodiscard]] bool isFromMe() const noexcept { return summary.isFromMe; }
    [[nodiscard]] bool hasBody() const noexcept { return !std::holds_alternative<Missing>(content); }
    [[nodiscard]] bool isDocument() const noexcept { return std::holds_alternative<Document>(content); }

    bool operator==(const ThreadMessage&) const = default;
};

// Pure steps from a thread's stored detail to its messages. The link detector is the process's one.
namespace ThreadMessageRule {

[[nodiscard]] const LinkDetector& linkDetector();

[[nodiscard]] std::vector<ThreadMessage> messages(const ThreadDetail& detail, std::string_view subject,
                                                  std::string_view snippet);
// The message at `index` of a thread of `count` messages, from its stored inputs.
[[nodiscard]] ThreadMessage message(const MessageSummary& summary, std::size_t index, std::size_t count,
                                    const std::optional<MessageContent>& content, std::vector<AttachmentSummary> files,
                                    std::string_view subject, std::string_view snippet);
[[nodiscard]] MessageMode mode(const MessageSummary& summary, const std::optional<MessageContent>& content);
// Paragraph and quote blocks of plain text; the tracked links it finds join `trackedLinks`.
[[nodiscard]] std::vector<TextBlock> blocks(std::string_view text, std::set<std::string>& trackedLinks);
[[nodiscard]] std::vector<TextBlock> blocks(std::string_view text);
// The text with its http, https and mailto links, web links cleaned of tracking.
[[nodiscard]] LinkedText linkedText(std::string_view text, std::set<std::string>& trackedLinks);
[[nodiscard]] std::string preview(std::string_view text, std::optional<std::string_view> subject,
                                  std::string_view fallback);
// Each message's attachments, in stored order.
[[nodiscard]] std::map<std::string, std::vector<AttachmentSummary>> filesByMessage(
    const std::vector<AttachmentSummary>& attachments);
// The detail's attachments without a content id, by message.
[[nodiscard]] std::map<std::string, std::vector<AttachmentSummary>> filesByMessage(const ThreadDetail& detail);

}  // namespace ThreadMessageRule

}  // namespace velmo
