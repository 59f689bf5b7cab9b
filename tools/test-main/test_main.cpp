// The main of every test program. Beside GoogleTest's own flags it reads, from the environment
// CTest gives each entry:
//   VELMO_TEST_PART=light|heavy   only the light or only the heavy cases, these matching the filter
//                                 VELMO_HEAVY_TESTS (CMakeLists.txt lists them)
//   VELMO_SHARD=<index>/<count>   one shard of those, dealt by VELMO_TEST_TIMES's times
//   VELMO_SHARD_TIMEOUT=<seconds> a budget: past it the shard names the case it was in and stops
#include "tools/test-main/test_partition.hpp"
#include "tools/test-main/test_size.hpp"

#include "platform/async/async_runtime.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velmo {

TestSize testSize() {
    const char* size = std::getenv("VELMO_TEST_SIZE");
    return size != nullptr && std::string_view(size) == "smallest" ? TestSize::smallest : TestSize::full;
}

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The cases this entry runs as an explicit filter, or nothing when it runs what GoogleTest chose.
std::optional<std::string> chosenCases(std::string& described) {
    const std::string part = environment("VELMO_TEST_PART");
    const std::string shard = environment("VELMO_SHARD");
    if (part.empty() && shard.empty()) return std::nullopt;

    const std::string filter = GTEST_FLAG_GET(filter);
    // An empty filter would match every case; no heavy cases means none is heavy.
    const std::string heavy = environment("VELMO_HEAVY_TESTS");
    const auto isHeavy = [&heavy](const std::string& name) { return !heavy.empty() && matchesTestFilter(name, heavy); };
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<std::string> names;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            if (!matchesTestFilter(name, filter)) continue;
            if (part == "heavy" && !isHeavy(name)) continue;
            if (part == "light" && isHeavy(name)) continue;
            names.push_back(name);
        }
    }
    described = part.empty() ? "all" : part;
    int index = 0, count = 1;
    if (!shard.empty() && std::sscanf(shard.c_str(), "%d/%d", &index, &count) == 2 && count > 0 && index >= 0 &&
        index < count) {
        names = shardOfTests(names, readTestTimes(environment("VELMO_TEST_TIMES")), count, index);
        described += " shard " + std::to_string(index + 1) + " of " + std::to_string(count);
    }
    if (names.empty()) return "-*";
    std::string chosen;
    for (const std::string& name : names) chosen += (chosen.empty() ? "" : ":") + name;
    return chosen;
}

// Stops a shard that runs past its budget, naming the case it was in, instead of leaving CTest to
// kill it without a word.
class Budget final : public testing::EmptyTestEventListener {
public:
    Budget(std::string program, std::string described, std::chrono::seconds budget)
        : program_(std::move(program)), described_(std::move(described)), budget_(budget),
          start_(std::chrono::steady_clock::now()), watch_([this] { watch(); }) {}

    ~Budget() override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watch_.join();
    }

    void OnTestStart(const testing::TestInfo& info) override {
        std::lock_guard lock(mutex_);
        current_ = std::string(info.test_suite_name()) + "." + info.name();
        currentStart_ = std::chrono::steady_clock::now();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        current_.clear();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (wake_.wait_until(lock, start_ + budget_, [this] { return done_; })) return;
        const auto seconds = [](auto duration) {
            return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
        };
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr,
                     "\n%s (%s) ran past its budget of %lld s while running %s (for %lld s). A shard must end "
                     "well within its budget: make the case cheaper, or name it in VELMO_HEAVY_TESTS "
                     "(CMakeLists.txt) so that only the release pass runs its full size.\n",
                     program_.c_str(), described_.c_str(), static_cast<long long>(budget_.count()),
                     current_.empty() ? "no case" : current_.c_str(),
                     current_.empty() ? 0LL : static_cast<long long>(seconds(now - currentStart_)));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::string program_, described_;
    std::chrono::seconds budget_;
    std::chrono::steady_clock::time_point start_, currentStart_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::string current_;
    std::thread watch_;
};

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
    // Work a test left on the shared pools must end before the tables it reads are destroyed.
    const velmo::AsyncRuntime::SharedLifetime runtime;
    testing::InitGoogleMock(&argc, argv);
    std::string described = "all";
    if (const std::optional<std::string> chosen = velmo::chosenCases(described)) GTEST_FLAG_SET(filter, *chosen);

    const std::string budget = velmo::environment("VELMO_SHARD_TIMEOUT");
    if (const int seconds = budget.empty() ? 0 : std::atoi(budget.c_str()); seconds > 0) {
        std::string program = argv[0];
        program = program.substr(program.rfind('/') + 1);
        // GoogleTest owns its listeners and deletes them when it is destroyed, which a case that
        // calls std::exit (a death test's child) brings about while main's frame is still live.
        testing::UnitTest::GetInstance()->listeners().Append(
            new velmo::Budget(program, described, std::chrono::seconds(seconds)));
    }
    return RUN_ALL_TESTS();
}
