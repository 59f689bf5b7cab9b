#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The practice engine's log: subsystem "velmo", category "PracticeStore".
const Logger& practiceStoreLog();

}  // namespace velmo::detail
