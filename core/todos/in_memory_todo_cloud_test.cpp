#include "core/todos/in_memory_todo_cloud.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

template <class T>
T wait(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

TodoSyncRecord version(std::string id, std::int64_t stamp, std::string title = "Call Ann") {
    return TodoSyncRecord{.id = std::move(id), .title = std::move(title), .createdAt = 1, .updatedAt = stamp};
}

std::vector<std::string> pulledIDs(const TodoCloud::Pulled& pulled) {
    std::vector<std::string> out;
    for (const auto& record : pulled.records) out.push_back(record.id);
    return out;
}

// Pulls and moves the device on, as a caller that merged the records does.
TodoCloud::Pulled pullAll(TodoCloud& device) {
    auto pulled = wait(device.pull());
    device.advance(pulled.position);
    return pulled;
}

TEST(InMemoryTodoCloud, DevicesPullWhatWasAcceptedSinceTheirLastPull) {
    const auto cloud = InMemoryTodoCloud::make();
    const auto a = cloud->device();
    const auto b = cloud->device();
    EXPECT_TRUE(pullAll(*a).records.empty());

    wait(a->push({version("t1", 10), version("t2", 10)}));
    EXPECT_EQ(pulledIDs(pullAll(*a)), (std::vector<std::string>{"t1", "t2"}));  // its own pushes come back
    EXPECT_EQ(pulledIDs(pullAll(*b)), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_TRUE(pullAll(*b).records.empty());

    // Changed twice since b's pull: once, in its latest version, at its latest place.
    wait(a->push({version("t1", 11, "first")}));
    wait(a->push({version("t3", 11)}));
    wait(a->push({version("t1", 12, "second")}));
    const auto pulled = pullAll(*b);
    EXPECT_EQ(pulledIDs(pulled), (std::vector<std::string>{"t3", "t1"}));
    EXPECT_EQ(pulled.records.back().title, "second");
}

TEST(InMemoryTodoCloud, KeepsVersionsByTheMergeRuleAndTagsOnlyWhatItKeeps) {
    const auto cloud = InMemoryTodoCloud::make();
    const auto device = cloud->device();
    wait(device->push({version("t1", 20)}));
    EXPECT_EQ(cloud->lastTag(), 1);
    wait(device->push({version("t1", 10, "older")}));
    wait(device->push({version("t1", 20)}));  // the same version again: a tie with an identical record
    EXPECT_EQ(cloud->lastTag(), 1);
    EXPECT_EQ(cloud->records().at("t1"), version("t1", 20));
    wait(device->push({version("t1", 20, "Call Bob")}));  // a tie won by the greater text
    EXPECT_EQ(cloud->lastTag(), 2);
    EXPECT_EQ(cloud->records().at("t1").title, "Call Bob");
}

TEST(InMemoryTodoCloud, WhileUnreachableEverythingThrowsAndNothingMoves) {
    const auto cloud = InMemoryTodoCloud::make();
    const auto a = cloud->device();
    const auto b = cloud->device();
    wait(a->push({version("t1", 10)}));
    cloud->setReachable(false);
    for (auto* call : {+[](TodoCloud& d) { wait(d.push({version("t2", 10)})); },
                       +[](TodoCloud& d) { (void)wait(d.pull()); }}) {
        try {
            call(*b);
            ADD_FAILURE() << "the cloud answered while unreachable";
        } catch (const TodoSyncError& error) {
            EXPECT_EQ(error.which(), TodoSyncError::Case::cloudUnavailable);
            EXPECT_STREQ(error.what(), "The to-do cloud can\u2019t be reached.");
        }
    }
    EXPECT_EQ(cloud->lastTag(), 1);
    cloud->setReachable(true);
    wait(a->push({version("t3", 10)}));
    EXPECT_EQ(pulledIDs(pullAll(*b)), (std::vector<std::string>{"t1", "t3"}));
}

TEST(InMemoryTodoCloud, APullThatWasNotMergedComesAgain) {
    const auto cloud = InMemoryTodoCloud::make();
    const auto device = cloud->device();
    wait(device->push({version("t1", 10)}));
    const auto first = wait(device->pull());
    EXPECT_EQ(wait(device->pull()), first);
    device->advance(first.position);
    device->advance(0);  // never backwards
    EXPECT_TRUE(wait(device->pull()).records.empty());
}

}  // namespace
}  // namespace velmo
