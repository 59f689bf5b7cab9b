#pragma once
#include <string>

#include "core/assist/assist_response_info.hpp"

namespace velmo {

// A dictated passage cleaned up, with the transcript kept so the writer can choose it instead.
struct PolishResult {
    std::string polished;  // replaces the transcript
    std::string asSpoken;  // the transcript as dictated, white space and line breaks trimmed at both ends
    AssistResponseInfo info;

    bool operator==(const PolishResult&) const = default;
};

}  // namespace velmo
