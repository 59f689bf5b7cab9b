#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The spacing of the delta pass's whole fetches of stored threads without history id: a thread
// whose fetch failed waits before it is asked for again, longer after each failure in a row, and
// one fetch that no longer fails forgets it. One engine's, in memory and used on its strand: a
// restarted engine asks each thread once more.
class ThreadRefetchBackoff {
public:
    // The wait after `failures` failures in a row: 1 min doubling, at most 60 min.
    [[nodiscard]] static Duration delay(int failures) noexcept;

    // Of `threadIDs` (the threads without history id now), those due at `now`, in their order;
    // threads no longer among them are forgotten.
    [[nodiscard]] std::vector<std::string> due(const std::vector<std::string>& threadIDs, Timestamp now);
    // After a fetch of `attempted` at `now`: the `failed` ones wait longer, the others are forgotten.
    void record(const std::vector<std::string>& attempted, const std::vector<std::string>& failed, Timestamp now);

private:
    struct Wait {
        int failures = 0;
        Timestamp due{};
    };
    std::map<std::string, Wait> waits_{};
};

}  // namespace velmo
