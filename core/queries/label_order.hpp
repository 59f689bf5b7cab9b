#pragma once
// The user's own order of an account's Gmail labels, one position per label in `label_order`,
// which also orders the spaces that follow those labels.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

namespace velmo {

class Connection;
class Store;

namespace LabelOrder {

// Runs write() in one write transaction of the store.
[[nodiscard]] asio::awaitable<void> save(std::string accountID, std::vector<std::string> labelIDs, Store& store);

// Replaces the account's positions with the list's: each label at its index in the list, a
// repeated id kept at its first index (so positions may have gaps), labels left out losing
// theirs; then orders the label-linked spaces. Needs the caller's write transaction.
void write(Connection& db, std::string_view accountID, const std::vector<std::string>& labelIDs);

// Label id to position, for the account's labels that have one.
[[nodiscard]] std::map<std::string, std::int64_t> positions(Connection& db, std::string_view accountID);

// Puts the spaces whose label rules name an ordered label of the account (exact name) in label
// order (a space at its earliest label, ties by space id), inside the sort_order values those
// spaces already hold; every other space keeps its place. Writes only rows that change.
void orderSpaces(Connection& db, std::string_view accountID);

}  // namespace LabelOrder

}  // namespace velmo
