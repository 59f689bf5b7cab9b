#pragma once
#include <string>
#include <vector>

#include "core/assist/assist_response_info.hpp"

namespace velmo {

// Alternative wordings of a draft or of a passage of it.
struct RewriteResult {
    std::vector<std::string> alternatives{};  // in the model's order
    AssistResponseInfo info{};

    bool operator==(const RewriteResult&) const = default;
};

}  // namespace velmo
