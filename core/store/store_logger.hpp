#pragma once

namespace velmo {

class Logger;

// The store's log: subsystem "velmo", category "store"; the rooms that code stored columns write
// their failures to it too.
const Logger& storeLogger();

}  // namespace velmo
