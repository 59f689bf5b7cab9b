#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmo {

// The size limits of an account's outgoing mail.
struct SendLimits {
    std::int64_t maxAttachmentBytes = 0;  // the attachments of one mail together
    std::int64_t maxMessageBytes = 0;     // the whole encoded message, by MailBuilder::estimatedSize

    // Gmail's: 25,000,000 bytes of attachments, 35 MiB of message.
    static const SendLimits gmail;

    // True when the attachments together fit and the estimated message does too. Sums saturate
    // instead of wrapping, so no list of sizes can pass by overflowing.
    [[nodiscard]] bool allows(const std::vector<std::int64_t>& attachmentBytes, std::int64_t textBytes) const noexcept;

    bool operator==(const SendLimits&) const = default;
};

inline constexpr SendLimits SendLimits::gmail{.maxAttachmentBytes = 25'000'000, .maxMessageBytes = 36'700'160};

// The attachments' bytes together, at most the largest 64-bit value.
[[nodiscard]] std::int64_t totalBytes(const std::vector<std::int64_t>& sizes) noexcept;

}  // namespace velmo

template <>
struct std::hash<velmo::SendLimits> {
    std::size_t operator()(const velmo::SendLimits& limits) const noexcept;
};
