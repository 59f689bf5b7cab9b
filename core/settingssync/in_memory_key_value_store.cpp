/*
 * Passes every read, write and subscription to the shared cloud under this device's index; the
 * store keeps no values itself, so two stores with the same cloud and index would see the same
 * device.
 */
#include "core/settingssync/in_memory_key_value_store.hpp"

#include <utility>

#include "core/settingssync/in_memory_cloud.hpp"

namespace velmo {

// cloud_ is declared before index_ and so is set first, which join() needs.
InMemoryKeyValueStore::InMemoryKeyValueStore() : cloud_(InMemoryCloud::make()), index_(cloud_->join()) {}

InMemoryKeyValueStore::InMemoryKeyValueStore(std::shared_ptr<InMemoryCloud> cloud, std::size_t index)
    : cloud_(std::move(cloud)), index_(index) {}

std::optional<std::string> InMemoryKeyValueStore::data(const std::string& key) const { return cloud_->read(index_, key); }

void InMemoryKeyValueStore::set(std::optional<std::string> data, const std::string& key) {
    cloud_->write(index_, key, std::move(data));
}

std::vector<std::string> InMemoryKeyValueStore::keys() const { return cloud_->keys(index_); }

bool InMemoryKeyValueStore::synchronize() { return true; }

AsyncStream<CloudKeyValueChange> InMemoryKeyValueStore::changes() { return cloud_->observe(index_); }

}  // namespace velmo
