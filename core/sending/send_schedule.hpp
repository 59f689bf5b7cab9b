#pragma once
#include <chrono>

namespace velmo {

struct SendSchedule {
    // A scheduled send that went out more than this after its time counts as late; the notices
    // of sent mail use the same bound.
    static constexpr std::chrono::milliseconds lateAfter = std::chrono::seconds(120);
};

}  // namespace velmo
