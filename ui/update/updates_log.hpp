#pragma once
#include "platform/log/logger.hpp"

namespace velmo {

// The one log of software update: subsystem "velmo", category "updates".
inline const Logger& updatesLog() {
    static const Logger logger("velmo", "updates");
    return logger;
}

}  // namespace velmo
