#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The to-do list's log: subsystem "velmo", category "todos". What the list goes on without (a
// failed observation, lookup or write) is written here; never a to-do's text.
const Logger& todoListLogger();

}  // namespace velmo::detail
