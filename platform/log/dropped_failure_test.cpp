#include "platform/log/dropped_failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/async/cancellation.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

TEST(DroppedFailure, NamesTheFailureByItsTypeNeverItsTextAndACancellationOnlyInADebugLine) {
    const struct {
        const char* name;
        std::exception_ptr error;
        std::string_view givenName;
        LogLevel level;
        std::string message;
    } cases[] = {
        {"a standard error", std::make_exception_ptr(std::runtime_error("token ya29.secret")), {}, LogLevel::error,
         "Could not save: runtime_error"},
        {"a name the caller gives", std::make_exception_ptr(std::runtime_error("token ya29.secret")), "offline",
         LogLevel::error, "Could not save: offline"},
        {"not a standard error", std::make_exception_ptr(42), {}, LogLevel::error, "Could not save: int"},
        {"a cancellation", cancellationError(), {}, LogLevel::debug, "Could not save: cancelled"},
    };
    const Logger logger("velmo", "test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        logDroppedFailure(logger, LogLevel::error, "Could not save", c.error, c.givenName);
        const std::vector<LogLine> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].message, c.message);
    }
}

}  // namespace
}  // namespace velmo
