#pragma once
namespace velmo {
class Logger;
}

namespace velmo::detail {

// Settings sync's one logger, made on first use, for the engine and the stores alike.
const Logger& settingsSyncLogger();

}  // namespace velmo::detail
