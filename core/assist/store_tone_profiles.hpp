#pragma once
#include "core/assist/tone_profile_store.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The tone profiles in the mail database's assist_tone_profile, through its record. Stateless:
// reads run on the pool's readers, and a save's read and write are one transaction of the writer.
class StoreToneProfiles final : public ToneProfileStore {
public:
    explicit StoreToneProfiles(Store store, Clock clock = systemClock());

    [[nodiscard]] asio::awaitable<std::optional<ToneProfile>> profile(std::string accountID) override;
    // The description is stored trimmed of white space and line breaks at both ends.
    [[nodiscard]] asio::awaitable<void> save(std::string text, std::string accountID,
                                             std::optional<std::int64_t> sampleCount) override;
    [[nodiscard]] asio::awaitable<void> deleteProfile(std::string accountID) override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    Store store_;
    Clock clock_;
};

}  // namespace velmo
