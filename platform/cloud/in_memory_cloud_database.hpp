#pragma once
// A cloud database inside the process, for tests and scripted runs: any number of computers over
// one shared state, each fetching only what the others changed.
#include <memory>
#include <mutex>
#include <set>

#include "platform/cloud/cloud_database.hpp"

namespace velmo {

class InMemoryCloudDatabase final : public CloudDatabase {
public:
    struct Shared;

    // A new, empty cloud, seen from the computer `device`.
    explicit InMemoryCloudDatabase(std::string device, std::string identity = "memory");
    // Another computer of the same cloud.
    [[nodiscard]] std::shared_ptr<InMemoryCloudDatabase> device(std::string name) const;
    // Stands for the user signing in to another account.
    void setIdentity(std::string identity);

    [[nodiscard]] std::optional<std::string> identity() override;
    void saveZone(const std::string& zone) override;
    [[nodiscard]] CloudFetchResult fetchChanges(const CloudChangeToken& token) override;
    [[nodiscard]] CloudModifyResult modify(const std::string& zone, const std::vector<CloudRecord>& saves,
                                           const std::vector<std::string>& deletes) override;

private:
    InMemoryCloudDatabase(std::string device, std::shared_ptr<Shared> shared);

    std::string device_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace velmo
