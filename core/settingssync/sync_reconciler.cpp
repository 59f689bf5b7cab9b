/*
 * Merges the local settings and the cloud documents into the mirror and answers which documents
 * must be pushed. The order of steps matters: local edits are stamped first so that they compete
 * with cloud entries, winning cloud entries then replace mirror entries and become pending,
 * pending keys are offered to the local side, and old deletion markers are dropped last. The
 * mirror's pending sets link the steps and the rounds, since they name the keys whose mirror value
 * the local side has yet to take. The mirror is changed in place and nothing is rolled back when a
 * step throws.
 */
#include "core/settingssync/sync_reconciler.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/settingssync/sync_local_side.hpp"
#include "core/settingssync/sync_string_order.hpp"

namespace velmo {
namespace {

// now - span without signed overflow, for clocks near the ends of 64 bits.
std::int64_t reconcilerSince(std::int64_t now, std::int64_t span) {
    // Adding the span to the minimum keeps the check itself from overflowing for the positive
    // lifetimes used here.
    if (now < std::numeric_limits<std::int64_t>::min() + span) return std::numeric_limits<std::int64_t>::min();
    return now - span;
}

// An edit must outrank the entry it replaces even when this device's clock lags: with an old stamp
// of 100, a clock at 50 gives 101 and a clock at 5000 gives 5000.
std::int64_t reconcilerNextStamp(std::int64_t now, std::int64_t old) {
    if (old == std::numeric_limits<std::int64_t>::max()) return old;
    return std::max(now, old + 1);
}

// Keeps the rule that a name is in the pending map only while it has at least one key.
void reconcilerStorePending(SyncMirror& mirror, const std::string& name, std::set<std::string> pending) {
    if (pending.empty()) mirror.pending.erase(name);
    else mirror.pending[name] = std::move(pending);
}

// Whether some device that still counts has not written the marker or anything newer for its key.
bool reconcilerMarkerUnseen(const std::vector<SyncDeviceCopy>& copies, const std::string& key, const SyncEntry& marker,
                            std::int64_t now) {
    const std::int64_t silentSince = reconcilerSince(now, SyncReconciler::silentDeviceLifetime);
    return std::any_of(copies.begin(), copies.end(), [&](const SyncDeviceCopy& copy) {
        if (copy.writtenAt < silentSince) return false;
        const auto held = copy.document.entries.find(key);
        // A copy without the key counts as not having seen the marker, just like one that holds an
        // older entry.
        return held == copy.document.entries.end() || (held->second != marker && !held->second.wins(marker));
    });
}

void reconcileLocalEdits(SyncMirror& mirror, SyncLocalSide& local, const std::vector<std::string>& names,
                         std::int64_t now, const std::string& device, std::set<std::string>& push) {
    for (const auto& name : names) {
        const auto current = local.localValues(name);
        // Works on copies, so a document without changes is not written back and a name with
        // neither entries nor values leaves no empty document behind.
        SyncDocument doc = mirror.documents.contains(name) ? mirror.documents.at(name) : SyncDocument{};
        std::set<std::string> pend = mirror.pending.contains(name) ? mirror.pending.at(name) : std::set<std::string>{};
        bool changed = false;
        for (auto& [key, entry] : doc.entries) {
            const auto found = current.find(key);
            // A key the mirror knows but the local side lacks reads as no value, which turns into
            // a deletion marker below.
            const std::optional<std::string> value =
                found == current.end() ? std::nullopt : std::optional<std::string>(found->second);
            if (pend.contains(key)) {
                // A pending cloud value is applied below and overwrites the local difference.
                if (entry.value == value) pend.erase(key);
            } else if (entry.value != value) {
                entry = SyncEntry{.stamp = reconcilerNextStamp(now, entry.stamp), .device = device, .value = value};
                changed = true;
            }
        }
        for (const auto& [key, value] : current) {
            if (doc.entries.contains(key)) continue;
            doc.entries.emplace(key, SyncEntry{.stamp = mirror.isBootstrapped ? now : SyncReconciler::bootstrapStamp,
                                               .device = device,
                                               .value = value});
            changed = true;
        }
        if (changed) {
            mirror.documents[name] = std::move(doc);
            push.insert(name);
        }
        reconcilerStorePending(mirror, name, std::move(pend));
    }
    // Set only after the loop, so that every document of the first round gets the bootstrap stamp,
    // not just the first one.
    mirror.isBootstrapped = true;
}

void reconcileCloud(SyncMirror& mirror, const std::map<std::string, SyncDocument>& cloud) {
    for (const auto& [name, cloudDocument] : cloud) {
        SyncDocument& doc = mirror.documents[name];
        std::set<std::string> pend = mirror.pending.contains(name) ? mirror.pending.at(name) : std::set<std::string>{};
        for (const auto& [key, entry] : cloudDocument.entries) {
            const auto mine = doc.entries.find(key);
            // A losing cloud entry is skipped. The mirror then differs from the cloud copy, which
            // makes the caller push the document.
            if (mine != doc.entries.end() && !entry.wins(mine->second)) continue;
            doc.entries.insert_or_assign(key, entry);
            pend.insert(key);
        }
        reconcilerStorePending(mirror, name, std::move(pend));
    }
}

void reconcileApply(SyncMirror& mirror, SyncLocalSide& local, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const auto pendingSet = mirror.pending.find(name);
        const auto document = mirror.documents.find(name);
        if (pendingSet == mirror.pending.end() || document == mirror.documents.end()) continue;
        std::vector<std::string> keys(pendingSet->second.begin(), pendingSet->second.end());
        // The set is in byte order, which can differ from the sync order for text outside ASCII.
        // The stable sort keeps byte order between texts that compare equal.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const std::string& a, const std::string& b) { return settingsSyncOrder(a, b) < 0; });
        std::set<std::string> still = pendingSet->second;
        for (const auto& key : keys) {
            const auto entry = document->second.entries.find(key);
            const std::optional<std::string> value =
                entry == document->second.entries.end() ? std::nullopt : entry->second.value;
            // A refused key stays pending and is offered again next round. The reduced set is
            // stored after the loop, so a throw leaves this document's pending keys untouched.
            if (local.apply(value, key, name)) still.erase(key);
        }
        reconcilerStorePending(mirror, name, std::move(still));
    }
}

void reconcilePrune(SyncMirror& mirror, std::int64_t now, const SyncDeviceCopies& copies) {
    const std::int64_t cutoff = reconcilerSince(now, SyncReconciler::tombstoneLifetime);
    static const std::vector<SyncDeviceCopy> kNoCopies;
    for (auto document = mirror.documents.begin(); document != mirror.documents.end();) {
        const auto found = copies.find(document->first);
        const auto& known = found == copies.end() ? kNoCopies : found->second;
        auto& entries = document->second.entries;
        bool dropped = false;
        for (auto entry = entries.begin(); entry != entries.end();) {
            // The age limit is strict: a marker stamped exactly at the cutoff stays. The device
            // copies are searched only for markers already past it.
            if (entry->second.value || entry->second.stamp >= cutoff ||
                reconcilerMarkerUnseen(known, entry->first, entry->second, now)) {
                ++entry;
            } else {
                entry = entries.erase(entry);
                dropped = true;
            }
        }
        if (!dropped) {
            ++document;
            continue;
        }
        if (const auto pend = mirror.pending.find(document->first); pend != mirror.pending.end()) {
            // A pending key without an entry would later be applied as a deletion, so it has to go
            // together with its marker.
            std::erase_if(pend->second, [&](const std::string& key) { return !entries.contains(key); });
            if (pend->second.empty()) mirror.pending.erase(pend);
        }
        if (entries.empty()) document = mirror.documents.erase(document);
        else ++document;
    }
}

}  // namespace

std::set<std::string> SyncReconciler::reconcile(SyncMirror& mirror, SyncLocalSide& local,
                                                const std::map<std::string, SyncDocument>& cloud, bool full,
                                                std::int64_t now, const std::string& device,
                                                const SyncDeviceCopies& copies) {
    const auto names = local.documentNames();
    std::set<std::string> push;
    reconcileLocalEdits(mirror, local, names, now, device, push);

    const std::set<std::string> listed(names.begin(), names.end());
    for (const auto& [name, document] : mirror.documents) {
        // A document the local side does not list has no local values to compare. Making all its
        // keys pending keeps their absence from being stamped as deletions once it is listed.
        if (listed.contains(name)) continue;
        std::set<std::string> all;
        for (const auto& [key, entry] : document.entries) all.insert(key);
        reconcilerStorePending(mirror, name, std::move(all));
    }

    reconcileCloud(mirror, cloud);
    reconcileApply(mirror, local, names);
    reconcilePrune(mirror, now, copies);

    for (const auto& [name, document] : mirror.documents) {
        const auto cloudDocument = cloud.find(name);
        // With a cloud copy at hand, any difference in entries causes a push. Without one, only a
        // full round may conclude that the cloud lacks the document.
        if (cloudDocument != cloud.end() ? cloudDocument->second.entries != document.entries : full) push.insert(name);
    }
    // An edited document can vanish while pruning: a bootstrap value at stamp 1 loses to a cloud
    // marker at stamp 10, and a hundred days on that marker is dropped, leaving a name with
    // nothing to push.
    std::erase_if(push, [&](const std::string& name) { return !mirror.documents.contains(name); });
    return push;
}

}  // namespace velmo
