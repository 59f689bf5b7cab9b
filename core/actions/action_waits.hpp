#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/store/pending_action.hpp"

namespace velmo {

// Where one queue's waits end. A row with a wait the user started (waitMs: an undo time, a retry's
// back-off) is due once that long has passed on the monotonic clock since the queue first saw it
// waiting; the wall clock may only shorten it, to what is left until its notBefore. So a clock set
// back holds no undo time and a clock set forward hurries none, and after a restart, which loses
// the monotonic clock's count, a wait goes on for at most its whole length again: never stuck. A
// row without one waits for its notBefore as a time of day, on the wall clock. Owned by one
// queue's strand.
class ActionWaits {
public:
    // One reading of both clocks, so that every row of a fetch is measured at the same time.
    struct Moment {
        Timestamp wall{};
        Duration uptime{};
    };

    explicit ActionWaits(ActionClock clock) : clock_(std::move(clock)) {}

    [[nodiscard]] Moment now() const;
    // The open rows that have a wait of their own, as just read: learns where the new ones end and
    // forgets those no longer among them. A row with a new notBefore (a retry) starts again.
    void track(const std::vector<PendingAction>& waiting, Moment now);
    // How long after `now` `row` is due; zero once it is.
    [[nodiscard]] Duration untilDue(const PendingAction& row, Moment now);

private:
    struct End {
        Timestamp notBefore;
        Duration at;  // on the monotonic clock
    };

    ActionClock clock_;
    std::map<std::string, End> ends_;
};

}  // namespace velmo
