#pragma once
#include <cstdint>
#include <string>

#include "core/assist/assist_response_info.hpp"

namespace velmo {

// A tone profile written by the model from the writer's sent mail.
struct ToneResult {
    std::string profile;
    std::int64_t sampleCount = 0;  // the sample texts it was learned from, at most 50
    AssistResponseInfo info;

    bool operator==(const ToneResult&) const = default;
};

}  // namespace velmo
