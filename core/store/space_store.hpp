#pragma once
// The store's space operations: each runs one operation of the space records in exactly one
// transaction of the store (a write for changes, a read for reads), so a failure at any step,
// the membership recompute included, leaves the spaces as they were.
#include <asio/awaitable.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/space_definition.hpp"
#include "core/store/space_exception.hpp"
#include "core/store/space_rule.hpp"

namespace velmo {

class Store;

asio::awaitable<void> saveSpace(Store& store, SpaceDefinition definition);
asio::awaitable<void> reorderSpaces(Store& store, std::vector<std::string> ids);
asio::awaitable<void> deleteSpace(Store& store, std::string id);
// A rule whose value is empty is no rule: nothing is written and no transaction is opened.
asio::awaitable<void> addSpaceRule(Store& store, SpaceRule rule);
asio::awaitable<void> removeSpaceRule(Store& store, SpaceRule rule);
asio::awaitable<void> setSpaceIcon(Store& store, std::string spaceID, std::string icon);
// The empty text is stored as no colour.
asio::awaitable<void> setSpaceIconColor(Store& store, std::string spaceID, std::optional<std::string> color);
[[nodiscard]] asio::awaitable<std::map<std::string, std::string>> spaceIconColors(Store& store);
asio::awaitable<void> addSpaceException(Store& store, SpaceException exception);
asio::awaitable<void> removeSpaceException(Store& store, SpaceException exception);
[[nodiscard]] asio::awaitable<std::vector<SpaceException>> spaceExceptions(Store& store, std::string spaceID);
// Spaces for the "Spaces/" labels of every account that have none; the ids made.
asio::awaitable<std::vector<std::string>> adoptLabelSpaces(Store& store);
asio::awaitable<void> recomputeAllSpaces(Store& store);

[[nodiscard]] asio::awaitable<std::vector<std::string>> spaceIDs(Store& store, std::string accountID,
                                                                 std::string threadID);
[[nodiscard]] asio::awaitable<std::optional<std::string>> spaceID(Store& store, std::string labelID,
                                                                  std::string accountID);
[[nodiscard]] asio::awaitable<std::optional<std::string>> labelID(Store& store, std::string spaceID,
                                                                  std::string accountID);

}  // namespace velmo
