#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/notifications/notification_space.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What the notification engine has already announced: per account the time up to which nothing
// counts as new, per thread the newest date it decided about, and the thread and summary
// notifications standing on screen. The planner returns a new one with every plan; the engine
// reconciles it with what the desktop still shows before each pass and stores it.
struct NotificationLedger {
    // A thread notification on screen.
    struct Posted {
        Timestamp lastDate{};      // the thread's newest date that it announces
        Timestamp postedAt{};      // last posted or re-posted
        bool withSummary = false;  // its body came from the on-device summary line
        bool operator==(const Posted&) const = default;
    };
    // A summary notification on screen.
    struct Summary {
        std::optional<NotificationSpace> space{};  // none for the all group
        std::set<ThreadRef> threads{};
        Timestamp postedAt{};
        bool operator==(const Summary&) const = default;
    };

    // A notification posted this long ago counts as shown even when the desktop does not list it yet.
    static constexpr std::int64_t deliveryGrace = 10'000;  // milliseconds

    std::map<std::string, Timestamp> floors{};  // by account id
    std::map<ThreadRef, Timestamp> decided{};
    std::map<ThreadRef, Posted> posted{};
    std::map<std::string, Summary> summaries{};  // by group key: "space/" + id, or "all"

    // Drops the standing entries that the desktop no longer shows (`delivered`), unless posted
    // within the delivery grace before `now` or after it, and answers the identifiers of this
    // ledger's kinds ("thread/", "summary/") that are shown but no longer accounted for, in
    // ascending text order, for the engine to withdraw. Floors and decisions stay.
    [[nodiscard]] std::vector<std::string> reconcile(const std::set<std::string>& delivered, Timestamp now);
    // Every thread with a notification on screen, alone or inside a summary.
    [[nodiscard]] std::set<ThreadRef> standingThreads() const;

    bool operator==(const NotificationLedger&) const = default;
};

// {"floors": {account: ms}, "decided": [ref, ms, ...], "posted": [ref, {"lastDate", "postedAt",
// "withSummary"}, ...], "summaries": {key: {"space"?, "threads": [ref...], "postedAt"}}}: maps keyed
// by a ThreadRef are flat arrays alternating key and value, every time is an integer. Reading
// needs all four keys, pair arrays of even length, both ids of every ref and integer times, else
// it fails as a whole; a missing "withSummary" is false, a missing "space" none.
void to_json(nlohmann::json& json, const NotificationLedger& ledger);
void from_json(const nlohmann::json& json, NotificationLedger& ledger);

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationLedger::Posted> {
    std::size_t operator()(const velmo::NotificationLedger::Posted& posted) const noexcept;
};
template <>
struct std::hash<velmo::NotificationLedger::Summary> {
    std::size_t operator()(const velmo::NotificationLedger::Summary& summary) const noexcept;
};
template <>
struct std::hash<velmo::NotificationLedger> {
    std::size_t operator()(const velmo::NotificationLedger& ledger) const noexcept;
};
