#include "platform/log/dropped_failure.hpp"

#include <array>
#include <string>

#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {

void logDroppedFailure(const Logger& logger, LogLevel level, std::string_view what, const std::exception_ptr& error,
                       std::string_view name) {
    if (isCancellation(error)) {
        logger.debug("%{public}s: cancelled", what);
        return;
    }
    const std::string named = name.empty() ? thrownTypeName(error) : std::string(name);
    const std::array<LogValue, 2> values{LogValue(what), LogValue(named)};
    logger.log(level, "%{public}s: %{public}s", values);
}

}  // namespace velmo
