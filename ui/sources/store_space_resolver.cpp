/*
 * Answers which label stands for a space in an account, and which space a label stands for, by
 * reading the store. A missing or unreadable label is handed on to the optional creator, and an
 * exception from any of these steps becomes an empty answer, so a caller sees nullopt both for no
 * match and for a failure.
 */
#include "ui/sources/store_space_resolver.hpp"

#include <utility>

#include "core/store/space_store.hpp"
#include "platform/log/dropped_failure.hpp"
#include "ui/sources/detail/sources_logger.hpp"

namespace velmo {

StoreSpaceResolver::StoreSpaceResolver(Store store, CreateLabel create)
    : store_(std::move(store)), create_(std::move(create)) {}

asio::awaitable<std::optional<std::string>> StoreSpaceResolver::labelForSpace(std::string spaceID,
                                                                               std::string accountID) {
    try {
        // The ids are not moved here, since the creator below still needs them.
        std::optional<std::string> stored = co_await labelID(store_, spaceID, accountID);
        if (stored) co_return stored;
    } catch (...) {
        // A failed read falls back to making the label, as a missing one does.
    }
    if (!create_) co_return std::nullopt;
    try {
        // Awaiting inside the try lets the catch see what the creator throws while it runs.
        co_return co_await create_(std::move(spaceID), std::move(accountID));
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::notice, "Could not make the label of a space",
                          std::current_exception());
        co_return std::nullopt;
    }
}

asio::awaitable<std::optional<std::string>> StoreSpaceResolver::spaceForLabel(std::string labelID,
                                                                               std::string accountID) {
    try {
        co_return co_await spaceID(store_, std::move(labelID), std::move(accountID));
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not read the space of a label",
                          std::current_exception());
        co_return std::nullopt;
    }
}

}  // namespace velmo
