#pragma once
// Shared by the synthetic mailbox and its thread generator.
#include <asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/store/account_generator.hpp"
#include "core/store/synthetic_mailbox.hpp"

namespace velmo {
class Store;
}

namespace velmo::detail {

// Reserved for documentation by RFC 2606 section 3, so no fixture address can reach anyone.
inline constexpr std::array<std::string_view, 3> kExampleDomains{"example.com", "example.net", "example.org"};

// Bounds each thread transaction, so a large mailbox is a few long transactions, none unbounded.
inline constexpr std::int64_t kFixtureBatchSize = 5000;

// [0, size), [size, 2 × size) ..., the last ending at threadCount; none for 0 or fewer threads.
[[nodiscard]] std::vector<AccountGenerator::Range> threadBatches(std::int64_t threadCount, std::int64_t batchSize);

// SyntheticMailbox::populate with another batch size, so that tests reach a later batch cheaply.
[[nodiscard]] asio::awaitable<SyntheticMailbox::Summary> populateInBatches(Store store, SyntheticMailbox::Options options,
                                                                           std::int64_t batchSize);

}  // namespace velmo::detail
