/*
 * Turns kernel notices about a timer, a watched folder and a stop signal into `TimeChange` values
 * on a stream. The constructor opens the descriptors, records the current zone and day, and only
 * then starts the reader thread, which sleeps in `poll` and re-arms the timer as it handles
 * notices. `zone_` and `day_` then belong to that thread, while `listener_` is shared with callers
 * of `changes` under `mutex_`. The scripted twin hands changes to its listener the same way,
 * straight from the calling thread.
 */
#include "platform/calendar/time_changes.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& timeChangesLog() {
    static const Logger logger("velmo", "time");
    return logger;
}

// `errno` holds the cause only until another call overwrites it, so the result is checked right
// where the descriptor is made.
int checkedDescriptor(int descriptor, const char* what) {
    if (descriptor < 0) throw std::system_error(errno, std::system_category(), what);
    return descriptor;
}

}  // namespace

SystemTimeChanges::SystemTimeChanges(Options options) : options_(std::move(options)) {
    // `armMidnight` and `report` call this without a check, so an empty function is replaced
    // first.
    if (!options_.calendar) options_.calendar = [] { return Calendar::current(); };
    try {
        timer_ = checkedDescriptor(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC), "timerfd_create");
        inotify_ = checkedDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "inotify_init1");
        stop_ = checkedDescriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "eventfd");
    } catch (...) {
        // A constructor that throws gets no destructor call, so whatever was opened is closed
        // here; those still at -1 were never opened.
        for (const int descriptor : {timer_, inotify_, stop_}) {
            if (descriptor >= 0) ::close(descriptor);
        }
        throw;
    }
    // The link is replaced by a rename into its folder, which a watch of the link would not see.
    const std::filesystem::path folder = options_.zoneLink.parent_path();
    if (::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
        timeChangesLog().error("The zone's folder cannot be watched (%{public}s): zone changes go unseen",
                               std::string_view(std::strerror(errno)));
    }
    // Read after the watch is in place: a link replaced from here on raises a notice and differs
    // from this value.
    zone_ = zoneFingerprint();
    armMidnight();
    reader_ = std::thread([this] { run(); });
}

SystemTimeChanges::~SystemTimeChanges() {
    const std::uint64_t one = 1;
    // An eventfd write of 8 bytes cannot fall short; the reader wakes and returns.
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    // The reader polls the descriptors, so they are closed only after it has returned.
    reader_.join();
    std::optional<AsyncStream<TimeChange>::Continuation> listener;
    {
        const std::lock_guard lock(mutex_);
        listener = std::exchange(listener_, std::nullopt);
    }
    if (listener) listener->finish();
    ::close(stop_);
    ::close(inotify_);
    ::close(timer_);
}

AsyncStream<TimeChange> SystemTimeChanges::changes() {
    auto [stream, continuation] = AsyncStream<TimeChange>::make();
    std::optional<AsyncStream<TimeChange>::Continuation> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(listener_, continuation);
    }
    if (previous) previous->finish();
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(stream);
}

// Joins the link's target with the inode, size and modification time of the file behind it, since
// `stat` follows the link. A missing link gives an empty string, and a dangling one its target
// alone.
std::string SystemTimeChanges::zoneFingerprint() const {
    std::error_code ignored;
    std::string fingerprint = std::filesystem::read_symlink(options_.zoneLink, ignored).string();
    struct stat status {};
    if (::stat(options_.zoneLink.c_str(), &status) == 0) {
        fingerprint += "|" + std::to_string(status.st_ino) + "|" + std::to_string(status.st_size) + "|" +
                       std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    }
    return fingerprint;
}

void SystemTimeChanges::armMidnight() {
    const Calendar calendar = options_.calendar();
    const auto now = std::chrono::system_clock::now();
    day_ = calendar.dayOfEra(now);
    // At 23:59:58 on 5 March this gives 00:00 on 6 March. Adding a calendar day rather than 24
    // hours holds on days of 23 or 25 hours.
    const auto tomorrow = calendar.dateByAdding(Calendar::Component::day, 1, calendar.startOfDay(now));
    // Without a next day (the end of what a date holds), the clock's own steps still reach us.
    const auto midnight = tomorrow.value_or(now + std::chrono::hours(24));
    const auto since = midnight.time_since_epoch();
    // Splits the time for the kernel: 1.5 s becomes `tv_sec` 1 and `tv_nsec` 500,000,000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) < 0) {
        timeChangesLog().error("The midnight timer cannot be set: %{public}s", std::string_view(std::strerror(errno)));
    }
}

void SystemTimeChanges::report(TimeChange::Kind kind) {
    TimeChange change{.kind = kind, .calendar = options_.calendar()};
    const std::lock_guard lock(mutex_);
    // Yields under the lock, so `changes` cannot swap the listener meanwhile. Without a listener
    // the change is dropped.
    if (listener_) listener_->yield(std::move(change));
}

void SystemTimeChanges::run() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        std::array<pollfd, 3> waits{pollfd{.fd = timer_, .events = POLLIN, .revents = 0},
                                    pollfd{.fd = inotify_, .events = POLLIN, .revents = 0},
                                    pollfd{.fd = stop_, .events = POLLIN, .revents = 0}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            timeChangesLog().error("The wait for time changes ended: %{public}s", std::string_view(std::strerror(errno)));
            return;
        }
        // Checked first, so a stop wins over notices that arrived with it.
        if (waits[2].revents != 0) return;
        if (waits[0].revents != 0) {
            std::uint64_t expirations = 0;
            const auto length = ::read(timer_, &expirations, sizeof expirations);
            // A clock step makes the read fail with ECANCELED; `errno` is taken before
            // `armMidnight` can overwrite it.
            const bool wasSet = length < 0 && errno == ECANCELED;
            // Kept because `armMidnight` overwrites `day_`; an expiry within the same day re-arms
            // the timer and reports nothing.
            const std::optional<std::int64_t> before = day_;
            armMidnight();
            if (wasSet) report(TimeChange::Kind::clock);
            else if (length > 0 && day_ != before) report(TimeChange::Kind::day);
        }
        if (waits[1].revents != 0) {
            // Empties the non-blocking queue, or `poll` would return at once again. The events'
            // content is not needed, as the fingerprint decides.
            while (::read(inotify_, buffer.data(), buffer.size()) > 0) {
            }
            std::string zone = zoneFingerprint();
            if (zone != zone_) {
                zone_ = std::move(zone);
                // The new zone has its own midnight, so the old timer setting no longer fits.
                armMidnight();
                report(TimeChange::Kind::zone);
            }
        }
    }
}

AsyncStream<TimeChange> ScriptedTimeChanges::changes() {
    auto [stream, continuation] = AsyncStream<TimeChange>::make();
    std::optional<AsyncStream<TimeChange>::Continuation> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(listener_, continuation);
    }
    if (previous) previous->finish();
    return std::move(stream);
}

void ScriptedTimeChanges::passMidnight(Calendar calendar) { report({TimeChange::Kind::day, std::move(calendar)}); }
void ScriptedTimeChanges::changeZone(Calendar calendar) { report({TimeChange::Kind::zone, std::move(calendar)}); }
void ScriptedTimeChanges::stepClock(Calendar calendar) { report({TimeChange::Kind::clock, std::move(calendar)}); }

void ScriptedTimeChanges::report(TimeChange change) {
    const std::lock_guard lock(mutex_);
    // A change made before the first call to `changes` is lost, so a test opens its stream first.
    if (listener_) listener_->yield(std::move(change));
}

}  // namespace velmo
