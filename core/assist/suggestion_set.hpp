#pragma once
#include <string>
#include <vector>

#include "core/assist/assist_response_info.hpp"

namespace velmo {

// Every request's answer before it is shaped for its kind: as the assistant makes it, at least one
// alternative, each trimmed and none empty, in the model's order.
struct SuggestionSet {
    std::vector<std::string> alternatives;
    AssistResponseInfo info;

    bool operator==(const SuggestionSet&) const = default;
};

}  // namespace velmo
