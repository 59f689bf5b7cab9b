/*
 * Creates one logger on first call, thread-safely, and lends every caller that instance.
 */
#include "core/store/store_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo {

const Logger& storeLogger() {
    static const Logger logger("velmo", "store");
    return logger;
}

}  // namespace velmo
