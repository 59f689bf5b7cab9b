#pragma once
#include <string>

#include "core/assist/assist_response_info.hpp"

namespace velmo {

// A first draft written from the writer's instruction: one mail body.
struct DraftResult {
    std::string text{};
    AssistResponseInfo info{};

    bool operator==(const DraftResult&) const = default;
};

}  // namespace velmo
