#pragma once
// The store's side of to-do sync: the outbox that every save fills, its acknowledgement, the
// merge of incoming versions, and the purge of old tombstones. Each operation is one transaction;
// the store's errors reach the caller unchanged.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"
#include "core/todos/todo_cloud.hpp"
#include "core/todos/todo_sync_record.hpp"

namespace velmo {

class Store;

// The most outbox records one round sends.
inline constexpr std::int64_t kTodoPushBatch = 400;
// A tombstone deleted longer ago than this (90 days), with no outbox mark, is removed.
inline constexpr std::int64_t kTodoTombstoneAge = 7'776'000'000;

// The outbox, oldest marks first; a mark whose row is gone is never read (and stays). With a cloud,
// only its own to-dos and those not synced yet: another cloud's stay here, unsent.
[[nodiscard]] asio::awaitable<std::vector<TodoSyncRecord>> pendingTodoRecords(Store& store, std::int64_t limit,
                                                                            std::optional<std::string> cloud = std::nullopt);
// Marks the to-dos as the cloud's: those it sent, when not synced before, or, `fromCloud`, those it
// brought, whoever held them.
asio::awaitable<void> claimTodosForCloud(Store& store, std::vector<std::string> ids, std::string cloud, bool fromCloud);
// Removes the mark of each sent version; a mark left by a later save stays. An empty list opens no
// transaction.
asio::awaitable<void> acknowledgeTodoRecords(Store& store, std::vector<TodoSyncRecord> records);
// Writes each incoming version that wins the merge rule (without a mark), removes the marks it
// outdates, and deletes the steps of a deleted parent; the ids changed here, each applied version
// followed by the steps it deleted. One transaction: a failure leaves nothing of the batch.
[[nodiscard]] asio::awaitable<std::vector<std::string>> mergeTodoRecords(Store& store,
                                                                         std::vector<TodoSyncRecord> records);
// Removes the tombstones older than kTodoTombstoneAge that wait for no sending; their ids.
[[nodiscard]] asio::awaitable<std::vector<std::string>> purgeTodoTombstones(Store& store, Timestamp now);
// A record the cloud deleted: a live row is marked to be sent again, a tombstone removed.
asio::awaitable<void> todoDeletedInCloud(Store& store, std::string id);
// The purge, then the outbox (kTodoPushBatch records): what a cloud-database round saves and
// deletes. A failed outbox read is logged and gives no saves, so the purged ids, whose rows are
// already gone, still reach the cloud; a failed purge is thrown. With a cloud, the outbox and the
// deletions are that cloud's own and those of to-dos not synced yet.
[[nodiscard]] asio::awaitable<TodoCloudChanges> prepareTodoSync(Store& store, Timestamp now,
                                                              std::optional<std::string> cloud = std::nullopt);

}  // namespace velmo
