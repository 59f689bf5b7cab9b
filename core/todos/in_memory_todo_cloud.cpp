#include "core/todos/in_memory_todo_cloud.hpp"

#include <algorithm>
#include <utility>

#include "core/todos/todo_merge.hpp"

namespace velmo {

// A device's own lock guards only its position; it is never held together with the cloud's, and
// neither is held across a wait, so devices and the cloud cannot deadlock.
class InMemoryTodoCloud::Device final : public TodoCloud {
public:
    explicit Device(std::shared_ptr<InMemoryTodoCloud> cloud) : cloud_(std::move(cloud)) {}

    asio::awaitable<void> push(std::vector<TodoSyncRecord> records) override {
        const std::scoped_lock lock(cloud_->mutex_);
        cloud_->state_.accept(records);
        co_return;
    }

    asio::awaitable<Pulled> pull() override {
        std::int64_t seen = 0;
        {
            const std::scoped_lock lock(mutex_);
            seen = seen_;
        }
        Pulled pulled;
        {
            const std::scoped_lock lock(cloud_->mutex_);
            pulled = cloud_->state_.changes(seen);
        }
        co_return pulled;
    }

    void advance(std::int64_t position) noexcept override {
        const std::scoped_lock lock(mutex_);
        seen_ = std::max(seen_, position);
    }

private:
    std::shared_ptr<InMemoryTodoCloud> cloud_;
    std::mutex mutex_;
    std::int64_t seen_ = 0;
};

void InMemoryTodoCloud::State::accept(const std::vector<TodoSyncRecord>& pushed) {
    if (!isReachable) throw TodoSyncError::cloudUnavailable();
    for (const auto& record : pushed) {
        const auto held = records.find(record.id);
        const auto heldRecord = held == records.end() ? std::nullopt : std::optional<TodoSyncRecord>(held->second.record);
        if (!TodoMerge::incomingWins(record, heldRecord)) continue;
        records.insert_or_assign(record.id, Entry{record, ++tag});
    }
}

TodoCloud::Pulled InMemoryTodoCloud::State::changes(std::int64_t after) const {
    if (!isReachable) throw TodoSyncError::cloudUnavailable();
    std::vector<const Entry*> newer;
    for (const auto& [id, entry] : records) {
        if (entry.tag > after) newer.push_back(&entry);
    }
    std::sort(newer.begin(), newer.end(), [](const Entry* a, const Entry* b) { return a->tag < b->tag; });
    TodoCloud::Pulled pulled{.records = {}, .position = tag};
    pulled.records.reserve(newer.size());
    for (const Entry* entry : newer) pulled.records.push_back(entry->record);
    return pulled;
}

std::shared_ptr<InMemoryTodoCloud> InMemoryTodoCloud::make() {
    return std::shared_ptr<InMemoryTodoCloud>(new InMemoryTodoCloud());
}

std::shared_ptr<TodoCloud> InMemoryTodoCloud::device() { return std::make_shared<Device>(shared_from_this()); }

std::map<std::string, TodoSyncRecord> InMemoryTodoCloud::records() const {
    const std::scoped_lock lock(mutex_);
    std::map<std::string, TodoSyncRecord> copy;
    for (const auto& [id, entry] : state_.records) copy.emplace(id, entry.record);
    return copy;
}

std::int64_t InMemoryTodoCloud::lastTag() const {
    const std::scoped_lock lock(mutex_);
    return state_.tag;
}

void InMemoryTodoCloud::setReachable(bool reachable) {
    const std::scoped_lock lock(mutex_);
    state_.isReachable = reachable;
}

}  // namespace velmo
