#pragma once

#include "platform/log/logger.hpp"

namespace velmo {

// The one log of the debug driver's steps, so a scripted run's lines read under one category.
inline const Logger& debugDriverLog() {
    static const Logger log("velmo", "DebugDriver");
    return log;
}

}  // namespace velmo
