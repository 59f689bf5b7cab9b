// Runs the benchmark a link to this program is named after (./bench_thread_table), or the one
// named by the first argument (./velmo_bench bench_thread_table ARGUMENTS).
#include <cstdio>
#include <map>
#include <string>

#include "tools/bench/bench_registry.hpp"

namespace velmo {
namespace {

std::map<std::string, BenchMain>& benchmarks() {
    static std::map<std::string, BenchMain> all;
    return all;
}

int runBenchmark(int argc, char** argv) {
    std::string called = argc > 0 ? argv[0] : "";
    if (const auto slash = called.rfind('/'); slash != std::string::npos) called.erase(0, slash + 1);
    if (const auto found = benchmarks().find(called); found != benchmarks().end()) return found->second(argc, argv);
    if (argc > 1) {
        if (const auto found = benchmarks().find(argv[1]); found != benchmarks().end()) {
            return found->second(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: velmo_bench BENCHMARK [ARGUMENTS...], or run a benchmark by its name; benchmarks:\n");
    for (const auto& [name, main] : benchmarks()) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

}  // namespace

BenchRegistration::BenchRegistration(const char* name, BenchMain main) { benchmarks().emplace(name, main); }

}  // namespace velmo

int main(int argc, char** argv) { return velmo::runBenchmark(argc, argv); }
