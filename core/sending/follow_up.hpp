#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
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

// Why a follow-up could not be set. It has no text for the user: the composer explains the
// refusal in its own words; what() names the case, for the log.
class FollowUpError : public std::runtime_error {
public:
    enum class Case {
        nothingToWaitFor,  // the thread has no message, or its latest is not the user's own
    };

    static FollowUpError nothingToWaitFor();

    [[nodiscard]] Case which() const noexcept { return which_; }

    bool operator==(const FollowUpError& other) const noexcept { return which_ == other.which_; }

private:
    explicit FollowUpError(Case which);

    Case which_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::FollowUpError> {
    std::size_t operator()(const velmo::FollowUpError& error) const noexcept;
};

template <>
struct std::hash<velmo::FollowUp> {
    std::size_t operator()(const velmo::FollowUp& followUp) const noexcept;
};
