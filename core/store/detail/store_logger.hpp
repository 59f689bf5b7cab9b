#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The store's log: subsystem "velmo", category "store".
const Logger& storeLogger();

}  // namespace velmo::detail
