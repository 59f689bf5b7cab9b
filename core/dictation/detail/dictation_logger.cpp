/*
 * Builds the logger on the first call and returns that one instance afterwards.
 */
#include "core/dictation/detail/dictation_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& dictationLogger() {
    static const Logger logger("Velmo", "Dictation");
    return logger;
}

}  // namespace velmo::detail
