#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settingssync/cloud_key_value_store.hpp"

namespace velmo {

class InMemoryCloud;

// One device of an InMemoryCloud. Writes change this device's values at once and reach the
// others only when the cloud delivers.
class InMemoryKeyValueStore final : public CloudKeyValueStore {
public:
    // A store on a fresh cloud of its own, as its first device: what scripted runs sync through.
    InMemoryKeyValueStore();
    InMemoryKeyValueStore(std::shared_ptr<InMemoryCloud> cloud, std::size_t index);

    [[nodiscard]] std::optional<std::string> data(const std::string& key) const override;
    void set(std::optional<std::string> data, const std::string& key) override;
    [[nodiscard]] std::vector<std::string> keys() const override;
    // Does nothing; always taken.
    bool synchronize() override;
    [[nodiscard]] AsyncStream<CloudKeyValueChange> changes() override;

    [[nodiscard]] const std::shared_ptr<InMemoryCloud>& cloud() const noexcept { return cloud_; }
    [[nodiscard]] std::size_t index() const noexcept { return index_; }

private:
    std::shared_ptr<InMemoryCloud> cloud_;
    std::size_t index_ = 0;
};

}  // namespace velmo
