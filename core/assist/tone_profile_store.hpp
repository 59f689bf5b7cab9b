#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "core/assist/tone_profile.hpp"

namespace velmo {

// One tone profile per account, as the tone-profile settings read, save and delete it. Failures
// of the store are thrown to the caller.
class ToneProfileStore {
public:
    virtual ~ToneProfileStore() = default;

    // None for an account without a profile.
    [[nodiscard]] virtual asio::awaitable<std::optional<ToneProfile>> profile(std::string accountID) = 0;
    // A sample count marks a description just learned from that many samples; none marks one
    // edited by hand, which keeps the last learning's time and count. A blank description deletes
    // the profile.
    [[nodiscard]] virtual asio::awaitable<void> save(std::string text, std::string accountID,
                                                     std::optional<std::int64_t> sampleCount) = 0;
    // An account without a profile is no error.
    [[nodiscard]] virtual asio::awaitable<void> deleteProfile(std::string accountID) = 0;
};

}  // namespace velmo
