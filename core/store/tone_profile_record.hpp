#pragma once
// The learned or hand-written tone profile of one account, one row per account in
// assist_tone_profile; the row goes with its account.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Row;

struct ToneProfileRecord {
    std::string accountID{};
    std::string body{};
    // Absent when the profile was only ever written by hand.
    std::optional<Timestamp> learnedAt{};
    std::int64_t sampleCount = 0;
    Timestamp updatedAt{};

    static constexpr std::string_view tableName = "assist_tone_profile";
    enum class CodingKeys { accountID, body, learnedAt, sampleCount, updatedAt };
    static constexpr std::array primaryKey{CodingKeys::accountID};

    // learned_at is written only when present, so an upsert without it leaves the stored column
    // as it is and an insert leaves it NULL.
    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ToneProfileRecord fromRow(const Row& row);

    bool operator==(const ToneProfileRecord&) const = default;
};

template <>
struct RawNames<ToneProfileRecord::CodingKeys> {
    using K = ToneProfileRecord::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},     {K::body, "body"},          {K::learnedAt, "learned_at"},
        {K::sampleCount, "sample_count"}, {K::updatedAt, "updated_at"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ToneProfileRecord> {
    std::size_t operator()(const velmo::ToneProfileRecord& record) const noexcept;
};
