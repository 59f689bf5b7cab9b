#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/route.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/net/scripted_path_monitor.hpp"
#include "platform/net/system_path_monitor.hpp"

namespace velmo {
namespace {

// Sockets this process holds open, read from /proc so that a watch left running shows.
std::size_t openSocketCount() {
    std::size_t count = 0;
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) return 0;
    while (const dirent* entry = ::readdir(directory)) {
        char target[PATH_MAX];
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)).starts_with("socket:")) ++count;
    }
    ::closedir(directory);
    return count;
}

// The kernel's routing tables as /proc shows them, an account independent of netlink: a
// default route that is up and not a reject route.
bool procShowsDefaultRoute() {
    std::ifstream ipv4("/proc/net/route");
    std::string line;
    std::getline(ipv4, line);
    while (std::getline(ipv4, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, mask;
        unsigned flags = 0;
        int refCount, use, metric;
        fields >> interface >> destination >> gateway >> std::hex >> flags >> std::dec;
        fields >> refCount >> use >> metric >> mask;
        if (destination == "00000000" && mask == "00000000" && (flags & RTF_UP) && !(flags & RTF_REJECT)) return true;
    }
    std::ifstream ipv6("/proc/net/ipv6_route");
    while (std::getline(ipv6, line)) {
        std::istringstream fields(line);
        std::string destination, prefixLength, source, sourceLength, nextHop, metric, refCount, use;
        unsigned flags = 0;
        fields >> destination >> prefixLength >> source >> sourceLength >> nextHop >> metric >> refCount >> use;
        fields >> std::hex >> flags;
        if (prefixLength == "00" && (flags & RTF_UP) && !(flags & RTF_REJECT)) return true;
    }
    return false;
}

bool netlinkAvailable() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

template <class M>
struct Monitors;

template <>
struct Monitors<ScriptedPathMonitor> {
    static bool available() { return true; }
    static std::unique_ptr<ScriptedPathMonitor> make(ManualMainExecutor&) {
        return std::make_unique<ScriptedPathMonitor>(true);
    }
    static bool currentState(const ScriptedPathMonitor& monitor) { return monitor.isUsable(); }
    static std::size_t openWatches(const ScriptedPathMonitor& monitor) { return monitor.watcherCount(); }
};

template <>
struct Monitors<SystemPathMonitor> {
    static bool available() { return netlinkAvailable(); }
    static std::unique_ptr<SystemPathMonitor> make(ManualMainExecutor& main) {
        return std::make_unique<SystemPathMonitor>(main.executor());
    }
    static bool currentState(const SystemPathMonitor&) { return procShowsDefaultRoute(); }
    // Each watch holds two netlink sockets.
    static std::size_t openWatches(const SystemPathMonitor&) { return openSocketCount() / 2; }
};

template <class M>
class PathMonitorContract : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Monitors<M>::available()) GTEST_SKIP() << "rtnetlink is not available here";
        monitor = Monitors<M>::make(main);
    }

    std::size_t openWatches() const { return Monitors<M>::openWatches(*monitor); }

    ManualMainExecutor main;
    std::unique_ptr<M> monitor;
};

using Implementations = ::testing::Types<ScriptedPathMonitor, SystemPathMonitor>;
TYPED_TEST_SUITE(PathMonitorContract, Implementations);

TYPED_TEST(PathMonitorContract, StartsWithTheCurrentState) {
    auto stream = this->monitor->updates();
    EXPECT_EQ(this->main.run(stream.next()), Monitors<TypeParam>::currentState(*this->monitor));
}

TYPED_TEST(PathMonitorContract, EachCallWatchesOnItsOwnUntilItsStreamIsDropped) {
    const std::size_t before = this->openWatches();
    auto kept = this->monitor->updates();
    const auto first = this->main.run(kept.next());
    ASSERT_TRUE(first.has_value());
    {
        auto dropped = this->monitor->updates();
        EXPECT_EQ(this->main.run(dropped.next()), first);
        EXPECT_EQ(this->openWatches(), before + 2);
    }
    this->main.runUntilIdle();
    EXPECT_EQ(this->openWatches(), before + 1);

    auto later = this->monitor->updates();
    EXPECT_EQ(this->main.run(later.next()), first);
}

// Drives real link and route changes in a network namespace of the test's own, on a thread
// of its own: a namespace is per thread, and the `ip` commands started from it inherit it.
TEST(SystemPathMonitor, FollowsRouteAndCarrierChangesInAPrivateNetwork) {
    std::vector<std::optional<bool>> seen;
    std::string skipped;
    std::thread network([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            skipped = "no private network namespace here";
            return;
        }
        ManualMainExecutor main;
        SystemPathMonitor monitor(main.executor());
        auto stream = monitor.updates();
        seen.push_back(main.run(stream.next()));
        if (std::system("ip link add v0 type veth peer name v1 2>/dev/null") != 0) {
            skipped = "no veth links here";
            return;
        }
        // After each step one value is awaited.
        const char* steps[] = {
            ("ip addr add 10.9.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up && "
             "ip route add default via 10.9.0.2 dev v0"),
            "ip route add default via 10.9.0.3 dev v0 metric 50",  // a second way out: a new path, still usable
            "ip link set v1 down",                                   // v0 loses its carrier
            "ip link set v1 up",
            "ip link set v0 down",
        };
        for (const char* step : steps) {
            if (std::system(step) != 0) {
                seen.push_back(std::nullopt);
                return;
            }
            seen.push_back(main.run(stream.next()));
        }
    });
    network.join();
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{false, true, true, false, true, false}));
}

}  // namespace
}  // namespace velmo
