#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/label_change.hpp"
#include "core/actions/mail_action.hpp"

namespace velmo {

// A complete message ready to send.
struct RawMail {
    std::string data{};                     // the whole RFC 5322 message
    std::optional<std::string> threadID{};  // the server's thread; absent for a new conversation
    std::string messageID{};                // the value of its Message-ID header

    bool operator==(const RawMail&) const = default;
};

// What the server reports of a sent message.
struct SentMail {
    std::optional<std::string> id{};
    std::optional<std::string> threadID{};

    bool operator==(const SentMail&) const = default;
};

// What a thread action needs besides itself, taken from its queued payload.
struct ActionContext {
    std::optional<std::string> snoozeLabelID{};
    // The labels that put the thread in the inbox, as the local write recorded them.
    std::optional<std::vector<std::string>> inboxLabelIDs{};

    bool operator==(const ActionContext&) const = default;
};

// Carries queued work to a mail server. Operations fail with ActionFailure or the cancellation
// error; the queue counts any other error as retryable. One provider serves the queue's
// concurrent rows, so implementations accept overlapping calls.
class MailActionProvider {
public:
    virtual ~MailActionProvider() = default;

    [[nodiscard]] virtual asio::awaitable<void> perform(MailAction action, std::string threadID,
                                                        ActionContext context) = 0;
    // A complete message whose answer nobody needs (an unsubscribe mail).
    [[nodiscard]] virtual asio::awaitable<void> sendRaw(std::string data) = 0;
    [[nodiscard]] virtual asio::awaitable<SentMail> send(RawMail mail) = 0;
    // The message sent earlier under this Message-ID, so a repeated send can tell whether an
    // earlier attempt arrived. Default: absent.
    [[nodiscard]] virtual asio::awaitable<std::optional<SentMail>> findSent(std::string messageID);
    // Default: fails with permanent, so a provider without label support refuses label changes
    // for good instead of retrying them.
    [[nodiscard]] virtual asio::awaitable<void> applyLabelChange(LabelChange change);
    // The threads that carry every one of the labels. Default: none.
    [[nodiscard]] virtual asio::awaitable<std::vector<std::string>> threadIDs(std::vector<std::string> labelIDs);

protected:
    MailActionProvider() = default;
    MailActionProvider(const MailActionProvider&) = default;
    MailActionProvider& operator=(const MailActionProvider&) = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::RawMail> {
    std::size_t operator()(const velmo::RawMail& mail) const noexcept;
};

template <>
struct std::hash<velmo::SentMail> {
    std::size_t operator()(const velmo::SentMail& mail) const noexcept;
};

template <>
struct std::hash<velmo::ActionContext> {
    std::size_t operator()(const velmo::ActionContext& context) const noexcept;
};
