/*
 * Turns inotify events into the paths of the watched folders they came from and hands them to one
 * listener stream. A reader thread waits in poll() on the inotify descriptor and on an eventfd
 * that tells it to stop. The mutex guards the map from watch descriptor to folder and the current
 * listener, which the reader shares with the callers' threads.
 */
#include "platform/files/inotify_folder_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace velmo {
namespace {

// IN_CLOSE_WRITE reports a written file when its writer closes it, not at each write. IN_ONLYDIR
// and IN_DONT_FOLLOW report nothing themselves: they make adding a watch fail for a non-folder or
// a link.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                         IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW |
                                         IN_EXCL_UNLINK;

}  // namespace

InotifyFolderWatcher::InotifyFolderWatcher() {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) throw std::system_error(errno, std::system_category(), "inotify_init1");
    stop_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop_ < 0) {
        // Kept first, as close() may change errno.
        const int error = errno;
        ::close(inotify_);
        throw std::system_error(error, std::system_category(), "eventfd");
    }
    // Started last, since the thread uses both descriptors at once.
    reader_ = std::thread([this] { readEvents(); });
}

InotifyFolderWatcher::~InotifyFolderWatcher() {
    const std::uint64_t one = 1;
    // An eventfd write of 8 bytes cannot fall short; the reader wakes and returns.
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    // The reader must be gone before the descriptors it polls are closed.
    reader_.join();
    std::optional<AsyncStream<std::filesystem::path>::Continuation> listener;
    {
        std::lock_guard lock(mutex_);
        listener = std::exchange(listener_, std::nullopt);
    }
    if (listener) listener->finish();
    ::close(stop_);
    ::close(inotify_);
}

bool InotifyFolderWatcher::watch(const std::filesystem::path& folder) {
    // Held over both steps, so the reader cannot look up an event of the new watch before its
    // folder is stored. Watching the same folder again gives the same descriptor and just
    // overwrites its entry.
    std::lock_guard lock(mutex_);
    const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kWatchedEvents);
    if (descriptor < 0) return false;
    folders_[descriptor] = folder;
    return true;
}

void InotifyFolderWatcher::unwatchAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [descriptor, folder] : folders_) ::inotify_rm_watch(inotify_, descriptor);
    // Events still queued, and the IN_IGNORED that each removal causes, then find no entry and are
    // skipped by the reader.
    folders_.clear();
}

AsyncStream<std::filesystem::path> InotifyFolderWatcher::changes() {
    auto [stream, continuation] = AsyncStream<std::filesystem::path>::makeKeepingNewest();
    std::optional<AsyncStream<std::filesystem::path>::Continuation> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(listener_, continuation);
    }
    if (previous) previous->finish();
    return std::move(stream);
}

void InotifyFolderWatcher::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
        std::array<pollfd, 2> waits{pollfd{.fd = inotify_, .events = POLLIN, .revents = 0},
                                    pollfd{.fd = stop_, .events = POLLIN, .revents = 0}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents != 0) return;
        // Reads until the queue is empty, when the non-blocking descriptor fails with EAGAIN and
        // control goes back to poll().
        for (;;) {
            const auto length = ::read(inotify_, buffer.data(), buffer.size());
            if (length <= 0) break;
            std::vector<std::filesystem::path> touched;
            {
                std::lock_guard lock(mutex_);
                for (std::size_t offset = 0; offset < static_cast<std::size_t>(length);) {
                    inotify_event event{};
                    std::memcpy(&event, buffer.data() + offset, sizeof event);
                    // Events vary in length: a 16-byte header with a `len` of 16 for the padded
                    // name moves the offset by 32.
                    offset += sizeof(inotify_event) + event.len;
                    const auto found = folders_.find(event.wd);
                    // An overflow names no folder: every folder may have changed.
                    if ((event.mask & IN_Q_OVERFLOW) != 0) {
                        for (const auto& [descriptor, folder] : folders_) touched.push_back(folder);
                        continue;
                    }
                    if (found == folders_.end()) continue;
                    touched.push_back(found->second);
                    // The kernel has dropped this watch, for instance because the folder was
                    // removed. The path is copied out above before the entry goes.
                    if ((event.mask & IN_IGNORED) != 0) folders_.erase(found);
                }
                if (listener_) {
                    for (auto& folder : touched) listener_->yield(std::move(folder));
                }
            }
        }
    }
}

}  // namespace velmo
