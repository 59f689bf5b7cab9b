#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "core/settingssync/sync_document.hpp"
#include "core/settingssync/sync_document_policy.hpp"
#include "core/settingssync/sync_reconciler.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

// One part of this device's settings that settings sync keeps in step: it names its documents,
// merges the cloud's copies into its own state and says what to write back. The engine calls it
// from its loop only, one round at a time.
class SettingsSyncTarget {
public:
    virtual ~SettingsSyncTarget() = default;

    // Whether the document belongs to this target; cheap, without side effects.
    [[nodiscard]] virtual bool handles(const std::string& document) const = 0;
    // The size limits the document is trimmed to when written; cheap, without side effects.
    [[nodiscard]] virtual SyncDocumentPolicy policy(const std::string& document) const = 0;
    // Merges the documents read from the cloud (only those it handles; with `full`, every one of
    // them the cloud holds) with the local state and answers the complete documents to write.
    // `copies` are the devices' own copies of those documents where the store keeps them apart,
    // for the reconciler's deletion markers.
    [[nodiscard]] virtual asio::awaitable<std::map<std::string, SyncDocument>> round(
        std::map<std::string, SyncDocument> documents, bool full, std::int64_t now, std::string device,
        SyncDeviceCopies copies) = 0;
    // Forgets the mirror, so the next round starts as on a new device.
    [[nodiscard]] virtual asio::awaitable<void> reset() = 0;
    // A new stream per call: an element whenever the local state may have changed; waiting
    // elements may fold into one.
    [[nodiscard]] virtual AsyncStream<std::monostate> nudges() = 0;
};

}  // namespace velmo
