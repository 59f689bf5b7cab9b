/*
 * Simulates a synced key-value cloud in memory, with one server map and a separate local copy of
 * the values for each joined device. A write changes the writer's own copy at once and queues an
 * upload; nothing reaches the server map or other devices until deliver() runs. That call applies
 * the queue, brings each device's copy into line with the server and yields a change to the
 * observers of those that differed. One mutex guards all of this state, and devices are addressed
 * by the index that join() returned.
 */
#include "core/settingssync/in_memory_cloud.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "core/settingssync/in_memory_key_value_store.hpp"

namespace velmo {

std::shared_ptr<InMemoryCloud> InMemoryCloud::make() { return std::shared_ptr<InMemoryCloud>(new InMemoryCloud()); }

InMemoryCloud::~InMemoryCloud() {
    std::vector<AsyncStream<CloudKeyValueChange>::Continuation> listeners;
    {
        std::lock_guard lock(mutex_);
        for (auto& device : devices_) {
            for (auto& [id, observer] : device.observers) listeners.push_back(std::move(observer));
        }
    }
    // Their termination callbacks find the cloud gone and do nothing.
    for (const auto& listener : listeners) listener.finish();
}

std::shared_ptr<InMemoryKeyValueStore> InMemoryCloud::makeStore() {
    return std::make_shared<InMemoryKeyValueStore>(shared_from_this(), join());
}

// The new device starts from a copy of the server map, so uploads still queued are not in it.
// Devices are never removed, which keeps each returned index valid for the cloud's lifetime.
std::size_t InMemoryCloud::join() {
    std::lock_guard lock(mutex_);
    devices_.push_back(DeviceState{.values = server_, .observers = {}});
    return devices_.size() - 1;
}

std::map<std::string, std::string> InMemoryCloud::server() const {
    std::lock_guard lock(mutex_);
    return server_;
}

std::size_t InMemoryCloud::pendingUploads() const {
    std::lock_guard lock(mutex_);
    return uploads_.size();
}

std::vector<InMemoryCloud::Delivery> InMemoryCloud::deliver() {
    std::lock_guard lock(mutex_);
    // Uploads apply in write order, so the last one for a key wins. If device 0 writes k=1 and
    // device 1 then writes k=2, the server ends with k=2; device 0 is told about k, while device 1
    // already matches and hears nothing.
    for (auto& upload : uploads_) {
        if (upload.data) server_[upload.key] = std::move(*upload.data);
        else server_.erase(upload.key);
    }
    uploads_.clear();
    std::vector<Delivery> deliveries;
    for (std::size_t index = 0; index < devices_.size(); ++index) {
        auto& device = devices_[index];
        std::set<std::string> changed;
        for (const auto& [key, data] : server_) {
            const auto found = device.values.find(key);
            if (found == device.values.end() || found->second != data) changed.insert(key);
        }
        // The first pass finds added and altered keys; this one finds keys the server no longer
        // has.
        for (const auto& [key, data] : device.values) {
            if (!server_.contains(key)) changed.insert(key);
        }
        if (changed.empty()) continue;
        for (const auto& key : changed) {
            if (const auto found = server_.find(key); found != server_.end()) device.values[key] = found->second;
            else device.values.erase(key);
        }
        CloudKeyValueChange change{.reason = CloudKeyValueChange::Reason::serverChange,
                                   .keys = std::vector<std::string>(changed.begin(), changed.end())};
        notifyLocked(device, change);
        deliveries.push_back(Delivery{.device = index, .change = std::move(change)});
    }
    return deliveries;
}

// Leaves the server map and queued uploads alone, so the next deliver() reverts whatever still
// differs from the server. The change lists only keys in the new set, not those that vanished. An
// unknown index throws std::out_of_range.
void InMemoryCloud::replaceValues(std::size_t device, std::map<std::string, std::string> values) {
    std::lock_guard lock(mutex_);
    auto& state = devices_.at(device);
    state.values = std::move(values);
    CloudKeyValueChange change{.reason = CloudKeyValueChange::Reason::accountChange, .keys = {}};
    for (const auto& [key, data] : state.values) change.keys.push_back(key);
    notifyLocked(state, change);
}

std::optional<std::string> InMemoryCloud::read(std::size_t device, const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto& values = devices_.at(device).values;
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

void InMemoryCloud::write(std::size_t device, const std::string& key, std::optional<std::string> data) {
    std::lock_guard lock(mutex_);
    auto& values = devices_.at(device).values;
    // Copied here because the upload below takes the value by move; an empty optional means
    // deletion in both places.
    if (data) values[key] = *data;
    else values.erase(key);
    uploads_.push_back(Upload{.device = device, .key = key, .data = std::move(data)});
}

std::vector<std::string> InMemoryCloud::keys(std::size_t device) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, data] : devices_.at(device).values) keys.push_back(key);
    return keys;
}

AsyncStream<CloudKeyValueChange> InMemoryCloud::observe(std::size_t device) {
    auto [stream, continuation] = AsyncStream<CloudKeyValueChange>::make();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextObserver_++;
        devices_.at(device).observers.emplace(id, continuation);
    }
    std::weak_ptr<InMemoryCloud> weak = weak_from_this();
    // Runs on the consumer's thread, never under this mutex: yields do not run it.
    continuation.onTermination([weak, device, id] {
        // Declared before the lock so that the mutex is released before this reference, possibly
        // the last, is dropped.
        const auto cloud = weak.lock();
        if (!cloud) return;
        std::lock_guard lock(cloud->mutex_);
        cloud->devices_.at(device).observers.erase(id);
    });
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(stream);
}

// The caller must already hold mutex_, since the observer map is walked here without locking.
void InMemoryCloud::notifyLocked(DeviceState& device, const CloudKeyValueChange& change) {
    for (const auto& [id, observer] : device.observers) observer.yield(change);
}

}  // namespace velmo
