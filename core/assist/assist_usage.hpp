#pragma once
#include <cstdint>

namespace velmo {

// The provider's token counts of one answer.
struct AssistUsage {
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t cacheReadInputTokens = 0;
    std::int64_t cacheCreationInputTokens = 0;

    bool operator==(const AssistUsage&) const = default;
};

}  // namespace velmo
