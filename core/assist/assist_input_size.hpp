#pragma once
#include <cstdint>

namespace velmo {

// The size of what a prompt would send, in UTF-16 code units of its counted blocks.
struct AssistInputSize {
    std::int64_t workspaceNote = 0;  // the account-level notes block and the tone-profile block
    std::int64_t threadNote = 0;
    std::int64_t thread = 0;
    std::int64_t threadMessages = 0;  // how many thread messages went in: a count, never a size
    std::int64_t request = 0;
    std::int64_t limit = 0;  // the largest total that may be sent
    std::int64_t spaceNote = 0;

    // Every block's size; neither the message count nor the limit.
    [[nodiscard]] constexpr std::int64_t total() const noexcept {
        return workspaceNote + spaceNote + threadNote + thread + request;
    }
    // A total equal to the limit still goes out.
    [[nodiscard]] constexpr bool isTooLong() const noexcept { return total() > limit; }

    bool operator==(const AssistInputSize&) const = default;
};

}  // namespace velmo
