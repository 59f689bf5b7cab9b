#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/stack.hpp"
#include "core/store/stack_override.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class Store;
struct SystemLabels;

// The user's stack choices for one thread and for one sender. Setting or clearing one re-stacks
// the threads it concerns in the same transaction, so no reader sees the choice without its
// effect. The Connection forms run inside the caller's transaction (the setters need a write);
// all throw the store's errors, and a stored stack that names no case is a RecordDecodingError.

[[nodiscard]] std::optional<Stack> threadStackOverride(Connection& db, std::string_view accountID,
                                                       std::string_view threadID);
// The address is normalised first.
[[nodiscard]] std::optional<Stack> senderStackOverride(Connection& db, std::string_view email);

// No stack clears the override. Returns the override this call replaced, so that calling again
// with it undoes the change. The thread's stack column follows at once, in or out of the inbox;
// without an account row the override is written and no thread changes.
std::optional<Stack> setThreadStackOverride(Connection& db, std::string_view accountID, std::string_view threadID,
                                            std::optional<Stack> stack, Timestamp updatedAt,
                                            const SystemLabels& labels);
// As above for every account's inbox threads that mention the address. An address that is empty
// once normalised writes nothing and returns none.
std::optional<Stack> setSenderStackOverride(Connection& db, std::string_view email, std::optional<Stack> stack,
                                            Timestamp updatedAt, const SystemLabels& labels);

// Every sender override, by address ascending.
[[nodiscard]] std::vector<SenderOverride> senderOverrides(Connection& db);

// Each in one transaction of the store.
[[nodiscard]] asio::awaitable<std::optional<Stack>> setThreadStackOverride(Store& store, std::string accountID,
                                                                           std::string threadID,
                                                                           std::optional<Stack> stack,
                                                                           Timestamp updatedAt, SystemLabels labels);
[[nodiscard]] asio::awaitable<std::optional<Stack>> setSenderStackOverride(Store& store, std::string email,
                                                                           std::optional<Stack> stack,
                                                                           Timestamp updatedAt, SystemLabels labels);
[[nodiscard]] asio::awaitable<std::optional<Stack>> threadStackOverride(Store& store, std::string accountID,
                                                                        std::string threadID);
[[nodiscard]] asio::awaitable<std::vector<SenderOverride>> senderOverrides(Store& store);

}  // namespace velmo
