#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

struct MessageBody;

// The message being replied to or forwarded, as the reply rules read it.
struct ParentMail {
    std::optional<MailAddress> from{};
    std::vector<MailAddress> replyTo{};  // its Reply-To header's addresses
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    Timestamp date{};
    std::string subject{};
    std::string text{};  // the body as plain text
    std::optional<std::string> messageID{};   // header values as stored
    std::optional<std::string> references{};
    std::optional<std::string> inReplyTo{};
    std::vector<MailAddress> deliveredTo{};  // its Delivered-To headers' addresses, in header order

    bool operator==(const ParentMail&) const = default;
};

// A stored body as plain text: its text part unless that is blank (the untrimmed text is kept),
// else its HTML made plain, else the text part as it is; empty without a body.
[[nodiscard]] std::string storedBodyText(const std::optional<MessageBody>& body);

}  // namespace velmo

template <>
struct std::hash<velmo::ParentMail> {
    std::size_t operator()(const velmo::ParentMail& mail) const noexcept;
};
