#pragma once
// A to-do cloud inside the process, for scripted runs and tests: the records with the tag each
// got when it was accepted, shared by any number of devices that each remember how far they have
// pulled. Nothing is kept on disk; a new cloud is empty.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/todos/todo_cloud.hpp"
#include "core/todos/todo_sync_record.hpp"

namespace velmo {

class InMemoryTodoCloud : public std::enable_shared_from_this<InMemoryTodoCloud> {
public:
    struct Entry {
        TodoSyncRecord record{};
        std::int64_t tag = 0;

        bool operator==(const Entry&) const = default;
    };

    struct State {
        std::map<std::string, Entry> records{};
        std::int64_t tag = 0;  // the last tag given out
        bool isReachable = true;

        // Keeps each pushed record that wins the merge rule over the held one, under the next tag.
        // Throws TodoSyncError::cloudUnavailable while unreachable, changing nothing.
        void accept(const std::vector<TodoSyncRecord>& pushed);
        // The records tagged after `tag`, in tag order, and the last tag given out.
        [[nodiscard]] TodoCloud::Pulled changes(std::int64_t after) const;
    };

    [[nodiscard]] static std::shared_ptr<InMemoryTodoCloud> make();

    // Another independent device of this cloud, which has pulled nothing yet.
    [[nodiscard]] std::shared_ptr<TodoCloud> device();
    // The held records without their tags.
    [[nodiscard]] std::map<std::string, TodoSyncRecord> records() const;
    [[nodiscard]] std::int64_t lastTag() const;
    void setReachable(bool reachable);

private:
    class Device;
    InMemoryTodoCloud() = default;

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace velmo
