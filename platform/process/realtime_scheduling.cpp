#include "platform/process/realtime_scheduling.hpp"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger kRealtimeLog("velmo", "process");

// Drops CAP_SYS_NICE from this thread's effective, permitted and inheritable sets; whether the
// set had it. glibc wraps no capability call, and libcap is not worth a dependency for one bit.
bool dropNiceCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        kRealtimeLog.notice("Could not read the process's capabilities: %{public}s", std::strerror(errno));
        return false;
    }
    const unsigned word = CAP_TO_INDEX(CAP_SYS_NICE);
    const unsigned bit = CAP_TO_MASK(CAP_SYS_NICE);
    if ((data[word].permitted & bit) == 0) return false;
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    if (syscall(SYS_capset, &header, data) != 0) {
        kRealtimeLog.notice("Could not drop the right to raise priorities: %{public}s", std::strerror(errno));
    }
    return true;
}

}  // namespace

void renounceRealtimeScheduling() {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) {
        kRealtimeLog.notice("Could not lower the real-time priority limit: %{public}s", std::strerror(errno));
    }
    if (!dropNiceCapability()) return;
    // Root regains its capabilities when it starts a program, except those out of the bounding set.
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0) != 0) {
        kRealtimeLog.notice("Could not keep started programs from raising priorities: %{public}s",
                            std::strerror(errno));
    }
}

}  // namespace velmo
