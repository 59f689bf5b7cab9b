#include "platform/process/descriptor_inheritance.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace velmo {

bool markDescriptorsCloseOnExec(int lowest) noexcept {
    if (lowest < 0) lowest = 0;
    // One call on Linux 5.11 and later; older kernels answer ENOSYS or EINVAL.
    if (::close_range(static_cast<unsigned>(lowest), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return true;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return false;
    const int own = ::dirfd(folder);
    bool marked = true;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number < lowest || number == own) continue;
        const int descriptor = static_cast<int>(number);
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags < 0 || ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC) != 0) marked = false;
    }
    ::closedir(folder);
    return marked;
}

}  // namespace velmo
