#pragma once
// The mail database's copy of the store target's mirror: a row of `settings_sync` per entry of
// each document, its pending flag beside it, and the "bootstrapped" row of
// `settings_sync_state`. Each runs in the caller's write transaction and throws the database's
// errors, which roll the whole round back, mirror and local changes together.

namespace velmo {

class Connection;
struct SyncMirror;

// The mirror the two tables hold; empty and not bootstrapped when they hold nothing.
[[nodiscard]] SyncMirror loadMirror(Connection& db);
// Writes what differs between the mirror after a round and the one loaded at its start: an
// upsert per entry whose value or pending flag changed, a delete per entry gone, and the
// "bootstrapped" row once. The two statements are prepared once per save.
void saveMirror(const SyncMirror& mirror, const SyncMirror& over, Connection& db);
// Forgets the mirror: the next round starts unbootstrapped from nothing.
void resetMirror(Connection& db);

}  // namespace velmo
