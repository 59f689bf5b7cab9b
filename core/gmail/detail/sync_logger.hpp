#pragma once

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The log of the Gmail client's requests, shared with the sync engine: "velmo" / "sync".
const Logger& syncLogger();

}  // namespace velmo::detail
