#include "core/assist/assist_configuration.hpp"

#include <cstdlib>

namespace velmo {

Url AssistConfiguration::defaultEndpoint() {
    static const Url endpoint = [] {
        auto parsed = Url::parse("https://api.anthropic.com/v1/messages");
        // A fixed, well-formed literal: failing to parse it is a fault of this file alone.
        if (!parsed) std::abort();
        return *parsed;
    }();
    return endpoint;
}

}  // namespace velmo
