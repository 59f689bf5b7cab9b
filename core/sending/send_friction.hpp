#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace velmo {

// One finding of the send checks. The case number (the index in `value`) leads the hash; the
// first three cases stop a send, the others are warnings the user may send past.
struct SendFriction {
    // To, Cc and Bcc are all empty.
    struct NoRecipients {
        bool operator==(const NoRecipients&) const = default;
    };
    // One recipient address, as the draft holds it, that cannot be right.
    struct InvalidAddress {
        std::string address;
        bool operator==(const InvalidAddress&) const = default;
    };
    // `total`: the attachments' bytes together; `limit`: always the account's attachment limit,
    // even when it was the whole message's estimate that did not fit.
    struct AttachmentsTooLarge {
        std::int64_t total = 0;
        std::int64_t limit = 0;
        bool operator==(const AttachmentsTooLarge&) const = default;
    };
    struct EmptySubject {
        bool operator==(const EmptySubject&) const = default;
    };
    // The user's own text speaks of an attachment (`word` as typed) and nothing is attached.
    struct MissingAttachment {
        std::string word;
        bool operator==(const MissingAttachment&) const = default;
    };
    // A reply to more people than SendChecks::manyRecipients.
    struct ManyRecipients {
        int count = 0;
        bool operator==(const ManyRecipients&) const = default;
    };

    std::variant<NoRecipients, InvalidAddress, AttachmentsTooLarge, EmptySubject, MissingAttachment, ManyRecipients>
        value;

    [[nodiscard]] bool blocksSending() const noexcept;

    bool operator==(const SendFriction&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SendFriction> {
    std::size_t operator()(const velmo::SendFriction& friction) const noexcept;
};
