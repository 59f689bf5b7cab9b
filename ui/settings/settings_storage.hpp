#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>

#include "platform/async/async_stream.hpp"
#include "ui/settings/device_settings.hpp"
#include "ui/settings/synced_settings.hpp"

namespace velmo {

// Why a settings record was not stored. The settings model shows its own text for it; what()
// only names the case, for the log.
class SettingsStorageError : public std::runtime_error {
public:
    enum class Case { notSaved };

    static SettingsStorageError notSaved();

    [[nodiscard]] Case which() const noexcept { return which_; }
    bool operator==(const SettingsStorageError& other) const noexcept { return which_ == other.which_; }

private:
    explicit SettingsStorageError(Case which);

    Case which_;
};

// Where the settings model keeps the two settings records; each is read and written whole. Any
// thread may call any operation.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;

    // The stored record, or the defaults when nothing usable is stored. Never fails.
    [[nodiscard]] virtual DeviceSettings loadDevice() = 0;
    // Replaces the stored record; throws SettingsStorageError::notSaved and leaves the stored
    // record as it was when it cannot.
    virtual void saveDevice(const DeviceSettings& settings) = 0;
    [[nodiscard]] virtual SyncedSettings loadSynced() = 0;
    virtual void saveSynced(const SyncedSettings& settings) = 0;

    // The synced settings each time they change outside the settings model (another computer's
    // edit), each element the whole new record. Storages that hear of no such change keep this
    // one: a stream that is already finished.
    [[nodiscard]] virtual AsyncStream<SyncedSettings> syncedChanges();
};

}  // namespace velmo

template <>
struct std::hash<velmo::SettingsStorageError> {
    std::size_t operator()(const velmo::SettingsStorageError& error) const noexcept {
        return std::hash<int>{}(static_cast<int>(error.which()));
    }
};
