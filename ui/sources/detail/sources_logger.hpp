#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The sources' log: subsystem "velmo", category "sources". What the interface's sources go on
// without (a failed write, a failed read) is written here; never a mail's text.
const Logger& sourcesLogger();

}  // namespace velmo::detail
