#pragma once
// What tells the application that its calendar's day, zone or clock moved under it: the day
// turned at local midnight, the zone of this computer changed, or the wall clock was set. Each
// change brings the calendar of this computer as it is then. A stream at a time: a new call to
// `changes` ends the previous stream.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/async/async_stream.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {

struct TimeChange {
    enum class Kind { day, zone, clock };
    Kind kind = Kind::day;
    Calendar calendar;
};

class TimeChanges {
public:
    virtual ~TimeChanges() = default;
    [[nodiscard]] virtual AsyncStream<TimeChange> changes() = 0;
};

// The kernel's word on this computer's time, read on a thread of its own: a wall-clock timer set
// for the next local midnight that the kernel also ends when the clock is set
// (TFD_TIMER_CANCEL_ON_SET), and inotify on the folder of the zone link, which is replaced by a
// rename when the zone changes. A notice of the folder counts only when the link itself changed.
class SystemTimeChanges final : public TimeChanges {
public:
    struct Options {
        std::filesystem::path zoneLink = "/etc/localtime";
        // The calendar each change brings; this computer's own when empty.
        std::function<Calendar()> calendar{};
    };

    // Throws std::system_error when the kernel gives no timer, inotify instance or eventfd.
    explicit SystemTimeChanges(Options options);
    SystemTimeChanges() : SystemTimeChanges(Options{}) {}
    ~SystemTimeChanges() override;
    SystemTimeChanges(const SystemTimeChanges&) = delete;
    SystemTimeChanges& operator=(const SystemTimeChanges&) = delete;

    [[nodiscard]] AsyncStream<TimeChange> changes() override;

private:
    void run();
    // Sets the timer for the next local midnight of the calendar now.
    void armMidnight();
    void report(TimeChange::Kind kind);
    // What tells one zone link from another: where it points, and the file behind it.
    [[nodiscard]] std::string zoneFingerprint() const;

    Options options_;
    int timer_ = -1;
    int inotify_ = -1;
    int stop_ = -1;
    std::string zone_;
    std::optional<std::int64_t> day_;
    std::mutex mutex_;
    std::optional<AsyncStream<TimeChange>::Continuation> listener_;
    std::thread reader_;
};

// The twin of tests and scripted runs: each call reports one change with the calendar given.
class ScriptedTimeChanges final : public TimeChanges {
public:
    [[nodiscard]] AsyncStream<TimeChange> changes() override;
    void passMidnight(Calendar calendar);
    void changeZone(Calendar calendar);
    void stepClock(Calendar calendar);

private:
    void report(TimeChange change);
    std::mutex mutex_;
    std::optional<AsyncStream<TimeChange>::Continuation> listener_;
};

}  // namespace velmo
