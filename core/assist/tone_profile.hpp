#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

struct ToneProfileRecord;

// How the user writes from one account: the model's description of their sent mail, or their own.
struct ToneProfile {
    std::string accountID{};
    std::string text{};                   // trimmed, never empty
    std::optional<Timestamp> learnedAt{};  // the last learning; absent when only written by hand
    std::int64_t sampleCount = 0;         // the samples the last learning used; 0 when never learned
    Timestamp updatedAt{};                // the last save, by learning or by hand

    [[nodiscard]] static ToneProfile fromRecord(const ToneProfileRecord& record);

    bool operator==(const ToneProfile&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ToneProfile> {
    std::size_t operator()(const velmo::ToneProfile& profile) const noexcept {
        return velmo::hashFields(profile.accountID, profile.text, profile.learnedAt, profile.sampleCount,
                                 profile.updatedAt);
    }
};
