#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/body_state.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Whether a message's body is there yet: the stored body states with their raw texts.
using MessageBodyState = BodyState;

// The header facts of one message of an opened thread; identified by `id`.
struct MessageSummary {
    std::string id{};  // Gmail's, unique within the account
    std::optional<Participant> from{};
    std::vector<Participant> to{};  // in header order
    std::vector<Participant> cc{};
    std::vector<Participant> bcc{};  // when known
    std::chrono::system_clock::time_point date{};
    bool isFromMe = false;
    bool isUnread = false;
    bool hasListUnsubscribe = false;
    std::optional<std::string> precedence{};  // the Precedence header, when present (even empty)
    MessageBodyState bodyState = MessageBodyState::none;
    bool asksForReadReceipt = false;  // the sender asked for a disposition notification
    // Gmail's Authentication-Results report a DKIM pass for the From address's domain, so the
    // address is more than the sender's own word.
    bool isSignedBySender = false;

    [[nodiscard]] std::size_t recipientCount() const noexcept { return to.size() + cc.size() + bcc.size(); }

    bool operator==(const MessageSummary&) const = default;
};

// The body of one message: either form, both or neither.
struct MessageContent {
    std::optional<std::string> html{};
    std::optional<std::string> text{};

    bool operator==(const MessageContent&) const = default;
};

// One attachment of an opened thread. Its identity is "<messageID>/<attachmentID>", joined
// unchanged: an attachment id holding a slash is not escaped, and the identity is never split.
struct AttachmentSummary {
    std::string messageID{};
    std::string attachmentID{};  // Gmail's, within the message
    std::string filename{};      // shown, and saved under
    std::optional<std::string> mimeType{};
    std::optional<std::int64_t> size{};  // bytes, when known
    std::optional<std::string> contentID{};  // by which an HTML body shows it inline
    bool isDownloaded = false;

    [[nodiscard]] std::string id() const { return messageID + "/" + attachmentID; }
    [[nodiscard]] bool isInline() const noexcept { return contentID.has_value(); }

    bool operator==(const AttachmentSummary&) const = default;
};

// An opened thread as the reading pane receives it. Two deliveries are equal only when everything
// in them is; the bodies compare as a map, whatever order they were filled in.
struct ThreadDetail {
    ThreadID id{};
    std::vector<MessageSummary> messages{};  // in the order the source delivers them
    std::map<std::string, MessageContent> bodies{};  // by message id; a message without an entry has none yet
    std::vector<AttachmentSummary> attachments{};    // of all messages

    bool operator==(const ThreadDetail&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::MessageSummary> {
    std::size_t operator()(const velmo::MessageSummary& message) const noexcept;
};

template <>
struct std::hash<velmo::MessageContent> {
    std::size_t operator()(const velmo::MessageContent& content) const noexcept;
};

template <>
struct std::hash<velmo::AttachmentSummary> {
    std::size_t operator()(const velmo::AttachmentSummary& attachment) const noexcept;
};

template <>
struct std::hash<velmo::ThreadDetail> {
    std::size_t operator()(const velmo::ThreadDetail& detail) const noexcept;
};
