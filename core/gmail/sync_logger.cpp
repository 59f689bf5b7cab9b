#include "core/gmail/sync_logger.hpp"

#include "platform/log/logger.hpp"

namespace velmo {

const Logger& syncLogger() {
    static const Logger logger("velmo", "sync");
    return logger;
}

std::string syncLogAccount(std::string_view accountID) { return std::string(accountID.substr(0, 8)); }

}  // namespace velmo
