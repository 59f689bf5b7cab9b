/*
 * Runs several devices against one in-process cloud and checks what each sees: its values, what
 * deliver() returns and what its changes() stream holds. A test writes through a store, calls
 * deliver() by hand, then takes the notices off the streams with the manual executor, so nothing
 * depends on timing. Devices are numbered in the order they joined, which makes `first` device 0
 * and `second` device 1. A stream has to be opened before the delivery it is meant to hear.
 */
#include "core/settingssync/in_memory_cloud.hpp"

#include <gtest/gtest.h>

#include "core/settingssync/in_memory_key_value_store.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

using CloudReason = CloudKeyValueChange::Reason;
using Delivery = InMemoryCloud::Delivery;

// The next notice the stream holds; a marker account change sent after the fact shows that
// nothing came before it.
std::optional<CloudKeyValueChange> cloudTestNext(ManualMainExecutor& main, AsyncStream<CloudKeyValueChange>& stream) {
    return main.run(stream.next());
}

// Proves silence without waiting for it: a stream gives its notices in order, so an earlier one
// would come out in place of the marker and fail the comparison. The device's values really are
// replaced, so a test that goes on afterwards passes what the device already held.
void cloudTestExpectNothingBefore(ManualMainExecutor& main, InMemoryCloud& cloud, std::size_t device,
                                  AsyncStream<CloudKeyValueChange>& stream, std::map<std::string, std::string> values) {
    std::vector<std::string> keys;
    // Walking a std::map gives the ascending order the notice promises; the keys are taken before
    // the map is moved away.
    for (const auto& [key, data] : values) keys.push_back(key);
    cloud.replaceValues(device, std::move(values));
    EXPECT_EQ(cloudTestNext(main, stream), (CloudKeyValueChange{.reason = CloudReason::accountChange, .keys = keys}));
}

}  // namespace

TEST(CloudKeyValueChange, NamesTheSystemsReasonNumbers) {
    // Numbers 0 to 3 each have a reason of their own; an unknown number (7, -1) or none at all is
    // read as a server change.
    const struct {
        std::optional<std::int64_t> number;
        CloudReason reason;
    } cases[] = {{0, CloudReason::serverChange},   {1, CloudReason::initialSync}, {2, CloudReason::quotaViolation},
                 {3, CloudReason::accountChange},  {7, CloudReason::serverChange}, {-1, CloudReason::serverChange},
                 {std::nullopt, CloudReason::serverChange}};
    for (const auto& c : cases) {
        // Only labels the failing case; -100 marks the missing number because -1 is a case itself.
        SCOPED_TRACE(c.number.value_or(-100));
        EXPECT_EQ(CloudKeyValueChange::reasonForNumber(c.number), c.reason);
    }
    EXPECT_EQ(CloudKeyValueChange::number(CloudReason::quotaViolation), 2);
}

TEST(InMemoryCloud, DeliversAWriteToTheOtherDevicesOnly) {
    ManualMainExecutor main;
    const auto cloud = InMemoryCloud::make();
    const auto first = cloud->makeStore();
    const auto second = cloud->makeStore();
    auto firstChanges = first->changes();
    auto secondChanges = second->changes();

    first->set("v1", "velmo.v1.spaces");
    EXPECT_EQ(first->data("velmo.v1.spaces"), "v1");
    EXPECT_EQ(cloud->pendingUploads(), 1u);
    EXPECT_EQ(second->data("velmo.v1.spaces"), std::nullopt);
    EXPECT_TRUE(cloud->server().empty());

    const CloudKeyValueChange heard{.reason = CloudReason::serverChange, .keys = {"velmo.v1.spaces"}};
    // Device 0 already holds "v1", the value the server has just taken, so device 1 alone differs
    // and is told.
    EXPECT_EQ(cloud->deliver(), (std::vector<Delivery>{{.device = 1, .change = heard}}));
    EXPECT_EQ(cloud->pendingUploads(), 0u);
    EXPECT_EQ(second->data("velmo.v1.spaces"), "v1");
    EXPECT_EQ(cloudTestNext(main, secondChanges), heard);
    cloudTestExpectNothingBefore(main, *cloud, 0, firstChanges, {{"velmo.v1.spaces", "v1"}});

    // A removal travels the same way.
    first->set(std::nullopt, "velmo.v1.spaces");
    // The notice equals the one for the write, as it names keys and not what happened to them; the
    // reader finds the removal by looking the key up.
    EXPECT_EQ(cloud->deliver(), (std::vector<Delivery>{{.device = 1, .change = heard}}));
    EXPECT_EQ(cloudTestNext(main, secondChanges), heard);
    EXPECT_EQ(second->data("velmo.v1.spaces"), std::nullopt);
    EXPECT_TRUE(second->keys().empty());
}

TEST(InMemoryCloud, TheLastUploadWinsAndOnlyTheLoserHears) {
    ManualMainExecutor main;
    const auto cloud = InMemoryCloud::make();
    const auto first = cloud->makeStore();
    const auto second = cloud->makeStore();
    auto firstChanges = first->changes();
    auto secondChanges = second->changes();

    first->set("mine", "velmo.v1.senders");
    // Both uploads wait in the order they were made, so the server goes from "mine" to "theirs"
    // within one delivery. Device 1 ends up with what it wrote and hears nothing.
    second->set("theirs", "velmo.v1.senders");
    const CloudKeyValueChange heard{.reason = CloudReason::serverChange, .keys = {"velmo.v1.senders"}};
    EXPECT_EQ(cloud->deliver(), (std::vector<Delivery>{{.device = 0, .change = heard}}));
    EXPECT_EQ(cloud->server(), (std::map<std::string, std::string>{{"velmo.v1.senders", "theirs"}}));
    EXPECT_EQ(first->data("velmo.v1.senders"), "theirs");
    EXPECT_EQ(second->data("velmo.v1.senders"), "theirs");
    EXPECT_EQ(cloudTestNext(main, firstChanges), heard);
    cloudTestExpectNothingBefore(main, *cloud, 1, secondChanges, {});
}

TEST(InMemoryCloud, ANewDeviceStartsFromTheServerWithoutANotice) {
    ManualMainExecutor main;
    const auto cloud = InMemoryCloud::make();
    const auto first = cloud->makeStore();
    first->set("a", "velmo.v1.b");
    first->set("c", "velmo.v1.a");
    (void)cloud->deliver();

    const auto late = cloud->makeStore();
    auto lateChanges = late->changes();
    EXPECT_EQ(late->data("velmo.v1.a"), "c");
    // No upload is waiting and the late device's copy equals the server's, so there is nobody to
    // tell.
    EXPECT_EQ(cloud->deliver(), std::vector<Delivery>{});
    // The account change lists the new keys in ascending order and reaches this device alone.
    auto firstChanges = first->changes();
    // Given as z, b but expected as b, z, since the map sorts them.
    cloudTestExpectNothingBefore(main, *cloud, 1, lateChanges, {{"z", "1"}, {"b", "2"}});
    EXPECT_EQ(late->data("velmo.v1.a"), std::nullopt);
    EXPECT_EQ(late->data("z"), "1");
    EXPECT_EQ(cloud->server().size(), 2u);
    // The first notice here is device 0's own marker, so the account change of device 1 did not
    // leak to it.
    cloudTestExpectNothingBefore(main, *cloud, 0, firstChanges, {});
}

TEST(InMemoryCloud, StoresOfTheirOwnCloudsNeverMeet) {
    InMemoryKeyValueStore one;
    InMemoryKeyValueStore two;
    one.set("x", "velmo.v1.spaces");
    // The write does reach the server of this cloud, but its one device already holds the value,
    // so the list of devices told is empty.
    EXPECT_EQ(one.cloud()->deliver(), std::vector<Delivery>{});
    EXPECT_EQ(two.cloud()->deliver(), std::vector<Delivery>{});
    EXPECT_EQ(two.data("velmo.v1.spaces"), std::nullopt);
    EXPECT_TRUE(one.synchronize());
    EXPECT_EQ(one.index(), 0u);
}

TEST(InMemoryCloud, StreamsEndWithTheirConsumerOrTheCloud) {
    ManualMainExecutor main;
    auto cloud = InMemoryCloud::make();
    auto first = cloud->makeStore();
    auto second = cloud->makeStore();
    auto kept = second->changes();
    {
        // This consumer goes away before the delivery, which must still reach `kept` on the same
        // device.
        auto dropped = second->changes();
    }
    first->set("v", "k");
    (void)cloud->deliver();
    EXPECT_EQ(cloudTestNext(main, kept), (CloudKeyValueChange{.reason = CloudReason::serverChange, .keys = {"k"}}));

    // Once the last store lets the cloud go, its listeners hear the end instead of waiting forever.
    cloud.reset();
    second.reset();
    // Only `first` still holds the cloud: open streams do not keep it alive, and cloud() returns a
    // reference that adds no owner.
    EXPECT_EQ(first->cloud().use_count(), 1);
    auto outliving = first->changes();
    first.reset();
    EXPECT_EQ(cloudTestNext(main, outliving), std::nullopt);
    EXPECT_EQ(cloudTestNext(main, kept), std::nullopt);
}

}  // namespace velmo
