#include "core/store/detail/store_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& storeLogger() {
    static const Logger logger("velmo", "store");
    return logger;
}

}  // namespace velmo::detail
