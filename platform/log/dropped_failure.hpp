#pragma once
#include <exception>
#include <string_view>

#include "platform/log/log_level.hpp"

namespace velmo {

class Logger;

// Logs a failure that its catcher goes on without, as "<what>: <name>" at `level`. The name is
// the failure's type unless the caller gives a better one; never its text, which may quote a token
// or a piece of mail. A cancellation is work being stopped, as at shutdown: a debug line only.
void logDroppedFailure(const Logger& logger, LogLevel level, std::string_view what, const std::exception_ptr& error,
                       std::string_view name = {});

}  // namespace velmo
