#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/settingssync/sync_document.hpp"
#include "core/settingssync/sync_mirror.hpp"

namespace velmo {

class SyncLocalSide;

// One device's own latest copy of a document, as a store that keeps each device's writes apart
// knows it: who wrote it, when, and what it held.
struct SyncDeviceCopy {
    std::string device;
    // Milliseconds since 1970 of the write.
    std::int64_t writtenAt = 0;
    SyncDocument document;

    bool operator==(const SyncDeviceCopy&) const = default;
};

// By document name, every device's copy the store knows of; empty where it keeps none apart.
using SyncDeviceCopies = std::map<std::string, std::vector<SyncDeviceCopy>>;

// The one merge rule of settings sync over the mirror, the local state and the cloud copies.
struct SyncReconciler {
    SyncReconciler() = delete;

    // Deletion markers older than this may be dropped.
    static constexpr std::int64_t tombstoneLifetime = 5'184'000'000;
    // The stamp of a local value taken into a mirror that is not yet bootstrapped, so that any
    // real cloud entry for the same key wins over it.
    static constexpr std::int64_t bootstrapStamp = 1;
    // A device whose last copy of a document is older than this (a year) is not waited for.
    static constexpr std::int64_t silentDeviceLifetime = 31'536'000'000;

    // Stamps the local edits, merges the cloud documents into the mirror, applies what won to the
    // local side, drops old deletion markers and answers the documents to push. A marker past its
    // lifetime stays while a device of `copies` that wrote the document within the last year
    // holds neither that marker nor a newer entry for its key: a device back from a long time
    // offline would otherwise push the deleted value again. Throws the local side's first error,
    // leaving the mirror partly merged for the caller to discard.
    [[nodiscard]] static std::set<std::string> reconcile(SyncMirror& mirror, SyncLocalSide& local,
                                                         const std::map<std::string, SyncDocument>& cloud, bool full,
                                                         std::int64_t now, const std::string& device,
                                                         const SyncDeviceCopies& copies = {});
};

}  // namespace velmo
