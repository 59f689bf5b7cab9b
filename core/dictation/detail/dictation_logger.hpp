#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// Dictation's log: subsystem "Velmo", category "Dictation". No word the user speaks goes into it.
const Logger& dictationLogger();

}  // namespace velmo::detail
