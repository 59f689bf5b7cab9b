/*
 * Keeps the logger in a function-local static, which C++ initializes once even across threads.
 */
#include "core/settingssync/detail/settings_sync_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo::detail {

const Logger& settingsSyncLogger() {
    static const Logger logger("Velmo", "SettingsSync");
    return logger;
}

}  // namespace velmo::detail
