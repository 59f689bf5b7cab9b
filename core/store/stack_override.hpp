#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Row;

// A sender's address as the override tables key it: trimmed of white space and line breaks at
// both ends, then lowercased in full Unicode.
[[nodiscard]] std::string normalizedEmail(std::string_view address);

// The user's choice of stack for all mail from one address, in every account.
struct SenderOverride {
    std::string email{};  // normalised
    Stack stack = Stack::mustSee;
    Timestamp updatedAt{};  // as the caller gave it; nothing orders or filters by it

    SenderOverride() = default;
    // Stores the address normalised.
    SenderOverride(std::string_view email, Stack stack, Timestamp updatedAt);

    static constexpr std::string_view tableName = "sender_override";
    enum class CodingKeys { email, stack, updatedAt };
    static constexpr std::array primaryKey{CodingKeys::email};

    [[nodiscard]] RecordRow toRow() const;
    // The stored address unchanged: rows are only ever written normalised.
    [[nodiscard]] static SenderOverride fromRow(const Row& row);

    bool operator==(const SenderOverride&) const = default;
};

// The user's choice of stack for one thread; it wins over every other signal but a fired reminder
// still waiting for an answer.
struct ThreadStackOverride {
    std::string accountID{};
    std::string threadID{};
    Stack stack = Stack::mustSee;
    Timestamp updatedAt{};

    static constexpr std::string_view tableName = "thread_stack_override";
    enum class CodingKeys { accountID, threadID, stack, updatedAt };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ThreadStackOverride fromRow(const Row& row);

    bool operator==(const ThreadStackOverride&) const = default;
};

template <>
struct RawNames<SenderOverride::CodingKeys> {
    using K = SenderOverride::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::email, "email"}, {K::stack, "stack"}, {K::updatedAt, "updated_at"}};
};

template <>
struct RawNames<ThreadStackOverride::CodingKeys> {
    using K = ThreadStackOverride::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::threadID, "thread_id"}, {K::stack, "stack"}, {K::updatedAt, "updated_at"}};
};

}  // namespace velmo

template <>
struct std::hash<velmo::SenderOverride> {
    std::size_t operator()(const velmo::SenderOverride& override) const noexcept;
};
template <>
struct std::hash<velmo::ThreadStackOverride> {
    std::size_t operator()(const velmo::ThreadStackOverride& override) const noexcept;
};
