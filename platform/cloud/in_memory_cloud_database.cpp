/*
 * Plays several computers against one cloud held in process memory. Objects made by device() hold
 * the same Shared, whose mutex guards all they have in common. modify() applies saves and deletes
 * and logs those it accepts; fetchChanges() reads that log from the position in the caller's
 * token, leaving out the caller's own entries. A save is accepted only into a zone that saveZone()
 * has already added.
 */
#include "platform/cloud/in_memory_cloud_database.hpp"

#include <utility>

namespace velmo {

struct InMemoryCloudDatabase::Shared {
    struct Held {
        std::optional<CloudRecord> record;  // none once deleted
        // Goes up with each accepted save and each delete and is never reset, so a record made
        // again after a deletion cannot get a tag it had before.
        std::int64_t changes = 0;
    };
    struct Change {
        std::string device;
        std::string name;
    };

    std::mutex mutex;
    std::string identity;
    std::set<std::string> zones;
    std::map<std::string, Held> records;
    // Append-only: tokens are positions in it, so dropping or reordering entries would make
    // computers miss changes.
    std::vector<Change> log;
};

InMemoryCloudDatabase::InMemoryCloudDatabase(std::string device, std::string identity)
    : device_(std::move(device)), shared_(std::make_shared<Shared>()) {
    shared_->identity = std::move(identity);
}

InMemoryCloudDatabase::InMemoryCloudDatabase(std::string device, std::shared_ptr<Shared> shared)
    : device_(std::move(device)), shared_(std::move(shared)) {}

std::shared_ptr<InMemoryCloudDatabase> InMemoryCloudDatabase::device(std::string name) const {
    return std::shared_ptr<InMemoryCloudDatabase>(new InMemoryCloudDatabase(std::move(name), shared_));
}

void InMemoryCloudDatabase::setIdentity(std::string identity) {
    std::lock_guard lock(shared_->mutex);
    shared_->identity = std::move(identity);
}

std::optional<std::string> InMemoryCloudDatabase::identity() {
    std::lock_guard lock(shared_->mutex);
    return shared_->identity;
}

void InMemoryCloudDatabase::saveZone(const std::string& zone) {
    std::lock_guard lock(shared_->mutex);
    shared_->zones.insert(zone);
}

CloudFetchResult InMemoryCloudDatabase::fetchChanges(const CloudChangeToken& token) {
    std::lock_guard lock(shared_->mutex);
    const auto known = token.find("memory");
    const auto from = known == token.end() ? std::int64_t{0} : known->second;
    CloudFetchResult result;
    std::set<std::string> named;
    for (auto index = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); index < shared_->log.size(); ++index) {
        const auto& change = shared_->log[index];
        // Own entries are skipped before the name is noted, so another computer's later change to
        // the record still counts. With token 2 and five entries, indexes 2 to 4 are read; two of
        // them for one record give one result, its present state.
        if (change.device == device_ || !named.insert(change.name).second) continue;
        // The lookup cannot throw: modify() makes the map entry before logging the name, and a
        // delete only empties it.
        const auto& held = shared_->records.at(change.name);
        if (held.record) result.modifications.push_back(*held.record);
        else result.deletions.push_back(change.name);
    }
    result.token["memory"] = static_cast<std::int64_t>(shared_->log.size());
    return result;
}

CloudModifyResult InMemoryCloudDatabase::modify(const std::string& zone, const std::vector<CloudRecord>& saves,
                                                const std::vector<std::string>& deletes) {
    std::lock_guard lock(shared_->mutex);
    CloudModifyResult result;
    const bool hasZone = shared_->zones.contains(zone);
    for (const auto& save : saves) {
        if (!hasZone) {
            result.failed.push_back(CloudSaveFailure{.name = save.name, .code = CloudErrorCode::zoneNotFound, .serverRecord = {}});
            continue;
        }
        auto& held = shared_->records[save.name];
        // A deleted record may be made again, whatever copy the save was built on.
        if (held.record && save.tag != std::to_string(held.changes)) {
            // A first save gets tag "1" and a save built on that gets "2"; a computer still
            // holding "1" then lands here and is handed the current record.
            result.failed.push_back(
                CloudSaveFailure{.name = save.name, .code = CloudErrorCode::serverRecordChanged, .serverRecord = held.record});
            continue;
        }
        ++held.changes;
        CloudRecord stored = save;
        stored.zone = zone;
        stored.tag = std::to_string(held.changes);
        held.record = stored;
        shared_->log.push_back(Shared::Change{.device = device_, .name = save.name});
        result.saved.push_back(std::move(stored));
    }
    // Deletes compare no tag, and a name never saved is logged and reported like the others.
    for (const auto& name : deletes) {
        auto& held = shared_->records[name];
        ++held.changes;
        held.record.reset();
        shared_->log.push_back(Shared::Change{.device = device_, .name = name});
        result.deleted.push_back(name);
    }
    return result;
}

}  // namespace velmo
