#include "ui/sources/detail/sources_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& sourcesLogger() {
    static const Logger logger("velmo", "sources");
    return logger;
}

}  // namespace velmo::detail
