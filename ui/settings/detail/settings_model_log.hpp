#pragma once
// The log the settings model's files write to ("velmo"/"settings").
namespace velmo {
class Logger;
}

namespace velmo::detail {

[[nodiscard]] const Logger& settingsModelLog();

}  // namespace velmo::detail
