// What a flooded sync folder costs the folder store: 200 keys, each holding one other device's
// file of 930 KB (the most a file may be is 1 MB), written once by one peer device and once by 200
// peer devices of one key each. Printed per folder: the time to open the store (its first scan),
// the median of 5 rescans, the process's resident memory after them and its peak (VmRSS, VmHWM),
// and whether a write of this device's own is then taken or refused as over quota.
// The peak is the process's: name one case to see its own.
// Run by hand from the build folder: ./bench_sync_folder_flood [one|many]
#include <asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/settingssync/directory_key_value_file.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/async/clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_sync_folder_flood {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 200;
constexpr std::size_t kFileBytes = 930 * 1024;
constexpr int kRescans = 5;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/self/status in MiB.
double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

void flood(const std::filesystem::path& folder, bool oneDevice) {
    // Base64 grows the value by a third; the rest of the file is its JSON.
    const std::string value(kFileBytes * 3 / 4 - 200, 'p');
    for (int key = 0; key < kKeys; ++key) {
        const std::string device = oneDevice ? "zzzz" : "peer-" + std::to_string(key);
        const auto keyFolder = folder / "velmo-cloud" / "v1" / "kv" / ("flood." + std::to_string(key));
        std::filesystem::create_directories(keyFolder);
        std::ofstream(keyFolder / (device + ".json"), std::ios::binary)
            << DirectoryKeyValueFile{.stamp = 1, .device = device, .value = value}.encoded();
    }
}

void measure(const char* title, bool oneDevice) {
    TemporaryDirectory folder;
    flood(folder.path(), oneDevice);
    asio::io_context context;
    auto start = Clock::now();
    const auto store = DirectoryKeyValueStore::open({.folder = folder.path(),
                                                     .device = "mac-self",
                                                     .now = systemClock(),
                                                     .sleep = systemSleep(),
                                                     .watcher = nullptr,
                                                     .executor = context.get_executor()});
    const double opened = millisecondsSince(start);
    if (!store) {
        std::printf("%s: the store did not open\n", title);
        return;
    }
    std::vector<double> rescans;
    for (int round = 0; round < kRescans; ++round) {
        start = Clock::now();
        store->rescan();
        rescans.push_back(millisecondsSince(start));
    }
    std::sort(rescans.begin(), rescans.end());
    const double resident = statusMiB("VmRSS");
    store->set(std::string(1000, 'o'), "velmo.v1.spaces");
    const bool taken = store->data("velmo.v1.spaces").has_value();
    std::printf("%s: open %.0f ms, rescan median %.0f ms, VmRSS %.0f MiB (peak %.0f MiB), %zu keys read, own write %s\n",
                title, opened, rescans[kRescans / 2], resident, statusMiB("VmHWM"), store->keys().size(),
                taken ? "taken" : "refused");
}

int benchMain(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf("sync folder of %d keys with one %zu KB file of another device each (VmRSS before: %.0f MiB)\n", kKeys,
                kFileBytes / 1024, statusMiB("VmRSS"));
    if (only.empty() || only == "one") measure("  one peer device", true);
    if (only.empty() || only == "many") measure("  200 peer devices", false);
    return 0;
}

}  // namespace

const BenchRegistration kRegistration{"bench_sync_folder_flood", benchMain};

}  // namespace velmo::bench_sync_folder_flood
