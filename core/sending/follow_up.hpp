#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/store/timestamp.hpp"

namespace velmo {

// A reminder about a thread whose latest message is the user's own, as callers see it.
struct FollowUp {
    std::string accountID{};
    std::string threadID{};
    Timestamp sentAt{};    // the user's message waiting for an answer
    Timestamp remindAt{};  // when it is due
    std::optional<Timestamp> firedAt{};  // present exactly when it has fired

    // accountID + "/" + threadID.
    [[nodiscard]] std::string id() const;

    // The remind time of a mail sent from the queue. A scheduled mail keeps the chosen distance
    // from its scheduled time, counted from when it actually went out (a day when that distance is
    // not positive), so a late send does not make the reminder early.
    [[nodiscard]] static Timestamp remindAtFor(Timestamp chosen, std::optional<Timestamp> scheduledFor,
                                            Timestamp sentAt) noexcept;

    bool operator==(const FollowUp&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::FollowUp> {
    std::size_t operator()(const velmo::FollowUp& followUp) const noexcept;
};
