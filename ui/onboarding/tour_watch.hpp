#pragma once
// Turns changes of the main window's models into the tour's events. The coach reads the watched
// values after each change and hands them here; this keeps the values it saw last, so each
// watcher reacts to a change from an old to a new value and never to the first values it meets.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/onboarding/tour_step.hpp"
#include "ui/mailbox/thread_action.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What the watchers need of an undo notice.
struct TourNoticeValue {
    std::string receiptID{};
    ThreadAction action{};
    ThreadAction::Date undoableUntil{};

    bool operator==(const TourNoticeValue&) const = default;
};

struct TourWatchedValues {
    std::optional<std::int64_t> selectedRow{};
    int layoutVersion = 0;
    std::optional<ThreadID> openThread{};
    std::optional<TourNoticeValue> undoNotice{};
    std::optional<std::string> spaceID{};
    bool isPaletteOpen = false;
    // Of the composer's open draft; both none without a session.
    std::optional<ThreadID> draftThread{};
    std::optional<std::string> draftBody{};

    bool operator==(const TourWatchedValues&) const = default;
};

class TourWatch {
public:
    // An undo notice that goes while more than this of its time is left went by an undo.
    static constexpr std::chrono::milliseconds kUndoMargin{300};

    // Starts from the values on screen as the coach comes, adopting the inbox's layout version.
    explicit TourWatch(TourWatchedValues initial);

    // The events the change from the values seen last to `now` gives, in the order of the watched
    // values.
    // `at` is the wall clock the notice's deadline is read against.
    [[nodiscard]] std::vector<TourEvent> observe(const TourWatchedValues& now, ThreadAction::Date at);

    // The coach's copy of the inbox's layout version, taken one turn after the inbox raised it:
    // a selection that moves with a rebuild of the list is not the user's move.
    void adoptLayoutVersion(int version) noexcept { layoutVersion_ = version; }
    [[nodiscard]] int layoutVersion() const noexcept { return layoutVersion_; }
    [[nodiscard]] const TourWatchedValues& seen() const noexcept { return seen_; }

private:
    TourWatchedValues seen_;
    int layoutVersion_;
};

}  // namespace velmo
