#pragma once
// Included only by core/assist/*.cpp: the writing help's log, made once on first use.
#include "platform/log/logger.hpp"

namespace velmo::detail {

inline const Logger& assistLog() {
    static const Logger logger("Velmo", "Assist");
    return logger;
}

}  // namespace velmo::detail
