/*
 * Loads the mirror from its rows and saves it as the difference from an older mirror, so an
 * unchanged entry costs no write. The older mirror given to saveMirror has to match what the
 * tables hold, since the new one is compared with it and the rows are not read again. Saving can
 * set the bootstrapped state but not clear it; that takes resetMirror.
 */
#include "core/settingssync/sync_mirror_storage.hpp"

#include <set>
#include <string>

#include "core/settingssync/detail/store_sync_statements.hpp"
#include "core/settingssync/sync_mirror.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {
namespace {

// These outlive the calls, so the two lookups below can return a reference even when the name is
// missing.
const std::set<std::string> kMirrorNoKeys;
const SyncEntries kMirrorNoEntries;

const std::set<std::string>& mirrorPendingOf(const SyncMirror& mirror, const std::string& name) {
    const auto found = mirror.pending.find(name);
    return found == mirror.pending.end() ? kMirrorNoKeys : found->second;
}

const SyncEntries& mirrorEntriesOf(const SyncMirror& mirror, const std::string& name) {
    const auto found = mirror.documents.find(name);
    return found == mirror.documents.end() ? kMirrorNoEntries : found->second.entries;
}

// Runs a cached statement once with its bindings, leaving it reset for the next row.
void mirrorRun(Connection& db, Statement& statement, const SqlArguments& arguments) {
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    statement.reset();
    statement.bind(arguments);
    db.noteExecution(statement);
    // Resets on the way out even when a step throws, so the cached statement is not left in the
    // middle of a run.
    struct ResetAfter {
        Statement& statement;
        ~ResetAfter() { statement.reset(); }
    } resetAfter{statement};
    while (statement.step()) {
    }
}

}  // namespace

SyncMirror loadMirror(Connection& db) {
    SyncMirror mirror;
    db.forEachRow(detail::kMirrorLoadEntries, {}, [&mirror](const Row& row) {
        std::string document = row.text(0);
        std::string entry = row.text(1);
        // Has to come before the next statement, which moves both strings away. Columns are read
        // by position, so the query's column order matters.
        if (row.int64(5) != 0) mirror.pending[document].insert(entry);
        mirror.documents[std::move(document)].entries.insert_or_assign(
            std::move(entry), SyncEntry{.stamp = row.int64(2), .device = row.text(3), .value = row.optionalText(4)});
    });
    mirror.isBootstrapped = db.fetchInt64(detail::kMirrorIsBootstrapped).value_or(0) != 0;
    return mirror;
}

void saveMirror(const SyncMirror& mirror, const SyncMirror& over, Connection& db) {
    Statement& upsert = db.cachedStatement(detail::kMirrorUpsertEntry);
    Statement& remove = db.cachedStatement(detail::kMirrorDeleteEntry);

    // Names from both mirrors, because a document missing from the new one still has rows to
    // delete.
    std::set<std::string> names;
    for (const auto& [name, document] : mirror.documents) names.insert(name);
    for (const auto& [name, document] : over.documents) names.insert(name);

    for (const std::string& name : names) {
        const SyncEntries& oldEntries = mirrorEntriesOf(over, name);
        const SyncEntries& newEntries = mirrorEntriesOf(mirror, name);
        const std::set<std::string>& oldPending = mirrorPendingOf(over, name);
        const std::set<std::string>& newPending = mirrorPendingOf(mirror, name);
        for (const auto& [key, entry] : newEntries) {
            const bool pending = newPending.contains(key);
            const auto old = oldEntries.find(key);
            // The flag is compared as well as the entry, since a key that was just applied changes
            // nothing else.
            if (old != oldEntries.end() && old->second == entry && oldPending.contains(key) == pending) continue;
            mirrorRun(db, upsert,
                      {{":document", name},
                       {":entry", key},
                       {":stamp", entry.stamp},
                       {":device", entry.device},
                       {":value", entry.value},
                       {":pending", pending}});
        }
        for (const auto& [key, entry] : oldEntries) {
            if (!newEntries.contains(key)) mirrorRun(db, remove, {{":document", name}, {":entry", key}});
        }
    }
    // Runs only when the flag turns from false to true, so later rounds leave the row alone.
    if (mirror.isBootstrapped && !over.isBootstrapped) db.execute(detail::kMirrorMarkBootstrapped);
}

void resetMirror(Connection& db) { db.execute(detail::kMirrorReset); }

}  // namespace velmo
