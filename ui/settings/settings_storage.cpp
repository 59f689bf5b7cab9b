/*
 * Builds the save error and the default stream for storages that hear of no outside changes.
 */
#include "ui/settings/settings_storage.hpp"

namespace velmo {

SettingsStorageError::SettingsStorageError(Case which) : std::runtime_error("settings not saved"), which_(which) {}

SettingsStorageError SettingsStorageError::notSaved() { return SettingsStorageError(Case::notSaved); }

AsyncStream<SyncedSettings> SettingsStorage::syncedChanges() {
    auto [stream, continuation] = AsyncStream<SyncedSettings>::make();
    // Finished before it is handed out, so a reader's first `next()` gives nullopt instead of
    // waiting.
    continuation.finish();
    return std::move(stream);
}

}  // namespace velmo
