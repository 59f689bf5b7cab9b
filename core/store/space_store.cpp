#include "core/store/space_store.hpp"

#include "core/store/mail_space.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/store.hpp"
#include "core/store/thread_space.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

asio::awaitable<void> saveSpace(Store& store, SpaceDefinition definition) {
    co_await store.write([&definition](Connection& db) { definition.save(db); });
}

asio::awaitable<void> reorderSpaces(Store& store, std::vector<std::string> ids) {
    co_await store.write([&ids](Connection& db) { MailSpace::reorder(db, ids); });
}

asio::awaitable<void> deleteSpace(Store& store, std::string id) {
    co_await store.write([&id](Connection& db) { MailSpace::deleteSpace(db, id); });
}

asio::awaitable<void> addSpaceRule(Store& store, SpaceRule rule) {
    if (rule.value.empty()) co_return;
    co_await store.write([&rule](Connection& db) { rule.add(db); });
}

asio::awaitable<void> removeSpaceRule(Store& store, SpaceRule rule) {
    co_await store.write([&rule](Connection& db) { rule.remove(db); });
}

asio::awaitable<void> setSpaceIcon(Store& store, std::string spaceID, std::string icon) {
    co_await store.write([&](Connection& db) { MailSpace::setIcon(db, icon, spaceID); });
}

asio::awaitable<void> setSpaceIconColor(Store& store, std::string spaceID, std::optional<std::string> color) {
    if (color && color->empty()) color.reset();
    co_await store.write([&](Connection& db) { MailSpace::setIconColor(db, color, spaceID); });
}

asio::awaitable<std::map<std::string, std::string>> spaceIconColors(Store& store) {
    co_return co_await store.read([](Connection& db) { return MailSpace::iconColors(db); });
}

asio::awaitable<void> addSpaceException(Store& store, SpaceException exception) {
    co_await store.write([&exception](Connection& db) { exception.add(db); });
}

asio::awaitable<void> removeSpaceException(Store& store, SpaceException exception) {
    co_await store.write([&exception](Connection& db) { exception.remove(db); });
}

asio::awaitable<std::vector<SpaceException>> spaceExceptions(Store& store, std::string spaceID) {
    co_return co_await store.read([&spaceID](Connection& db) { return SpaceException::fetchAll(db, spaceID); });
}

asio::awaitable<std::vector<std::string>> adoptLabelSpaces(Store& store) {
    co_return co_await store.write(
        [](Connection& db) { return SpaceMembership::adoptLabelSpaces(db, std::nullopt); });
}

asio::awaitable<void> recomputeAllSpaces(Store& store) {
    co_await store.write([](Connection& db) { recomputeSpaceMembership(db, std::nullopt); });
}

asio::awaitable<std::vector<std::string>> spaceIDs(Store& store, std::string accountID, std::string threadID) {
    co_return co_await store.read([&](Connection& db) { return ThreadSpace::spaceIDs(db, accountID, threadID); });
}

asio::awaitable<std::optional<std::string>> spaceID(Store& store, std::string labelID, std::string accountID) {
    co_return co_await store.read([&](Connection& db) { return MailSpace::spaceID(db, labelID, accountID); });
}

asio::awaitable<std::optional<std::string>> labelID(Store& store, std::string spaceID, std::string accountID) {
    co_return co_await store.read([&](Connection& db) { return MailSpace::labelID(db, spaceID, accountID); });
}

}  // namespace velmo
