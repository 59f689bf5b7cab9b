#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace velmo {

// Starts this test program again as a child process that runs only the calling test, with the
// `added` entries ("NAME=value") in its environment, by which the test tells it is the child. The
// shard's variables are left out, since the child must run exactly this test whichever shard its
// parent runs in. Its standard output goes to /dev/null; its errors stay. Throws
// std::system_error when it cannot start.
[[nodiscard]] pid_t startThisTestAgain(const std::vector<std::string>& added);

// Waits for the child: its exit status, or -1 when a signal ended it.
[[nodiscard]] int waitForThisTestAgain(pid_t child);

}  // namespace velmo
