#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/sync/marker_order.hpp"

namespace velmo {

// Notices that the provider changed a thread while a fetch of threads was running, so that a
// fetched copy read before the change is not stored as current. One per account's engine; shared
// between the engine's strand and the store's write transaction. The lock is held only for the
// counter and map work below, never across database work or a wait.
class UnknownThreadChanges {
public:
    struct State {
        std::int64_t fetches = 0;  // thread fetches in flight
        std::map<std::string, std::string> markers{};  // thread id to its newest marker seen meanwhile

        // Keeps the newer of the stored and the given marker per thread; does nothing while no
        // fetch runs.
        void record(const std::map<std::string, std::string>& markers, const MarkerOrder& order);

        bool operator==(const State&) const = default;
    };

    void fetchStarted();
    // However the fetch ended; when the last one ends, every marker is dropped.
    void fetchEnded();
    void record(const std::map<std::string, std::string>& markers, const MarkerOrder& order);
    [[nodiscard]] std::optional<std::string> marker(const std::string& threadID) const;

private:
    mutable std::mutex mutex_;
    State state_{};
};

}  // namespace velmo
