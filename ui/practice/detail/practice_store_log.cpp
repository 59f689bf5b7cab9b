/*
 * Builds one logger on the first call and returns that same object afterwards.
 */
#include "ui/practice/detail/practice_store_log.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& practiceStoreLog() {
    static const Logger logger("velmo", "PracticeStore");
    return logger;
}

}  // namespace velmo::detail
