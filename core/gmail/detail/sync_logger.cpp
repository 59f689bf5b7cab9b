/*
 * Builds one shared logger on first use and returns it by reference.
 */
#include "core/gmail/detail/sync_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& syncLogger() {
    static const Logger logger("velmo", "sync");
    return logger;
}

}  // namespace velmo::detail
