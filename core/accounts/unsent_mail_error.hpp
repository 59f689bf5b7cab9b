#pragma once
#include <cstdint>
#include <stdexcept>

namespace velmo {

// An account removal that stopped before taking anything away: mail of the account has not
// reached Gmail, and going on would lose it. It has no text for the user; what() is for developers.
class UnsentMailError : public std::runtime_error {
public:
    explicit UnsentMailError(std::int64_t unsent)
        : std::runtime_error("the account has mail that was not sent"), unsent_(unsent) {}

    [[nodiscard]] std::int64_t unsent() const noexcept { return unsent_; }

private:
    std::int64_t unsent_;
};

}  // namespace velmo
