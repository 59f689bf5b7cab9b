#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/sending/send_friction.hpp"

namespace velmo {

// The errors of the send operations; what() is the user's text of the case.
class SendError : public std::runtime_error {
public:
    enum class Case { draftMissing, accountMissing, blocked, alreadySent, sourceMissing, receiptNotRequested };

    [[nodiscard]] static SendError draftMissing();
    [[nodiscard]] static SendError accountMissing();
    // The first blocking finding that stopped the send; the text is the same whatever it is.
    [[nodiscard]] static SendError blocked(SendFriction friction);
    [[nodiscard]] static SendError alreadySent();
    [[nodiscard]] static SendError sourceMissing();
    // A read receipt asked for a message that is gone or that holds no request for one.
    [[nodiscard]] static SendError receiptNotRequested();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // Present exactly for `blocked`.
    [[nodiscard]] const std::optional<SendFriction>& friction() const noexcept { return friction_; }

    bool operator==(const SendError& other) const noexcept {
        return which_ == other.which_ && friction_ == other.friction_;
    }

private:
    SendError(Case which, std::optional<SendFriction> friction);

    Case which_;
    std::optional<SendFriction> friction_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SendError> {
    std::size_t operator()(const velmo::SendError& error) const noexcept;
};
