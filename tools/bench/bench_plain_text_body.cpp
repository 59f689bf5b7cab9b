// Plain-text bodies and image sources at sizes that hostile or merely large mail reaches, each
// timed at several sizes (best of five runs). A body's time per megabyte at 5 MB must stay within
// 1.5 times its time at 100 KB, and the 5 MB body of 100,000 addresses must render in under one
// second. Content-ID sources through one resolver must stay linear: at ten times the count, the
// time per source within 3 times (a search of the list met so far would make it 10 times; the
// rest is the cache, which the growing set outgrows). Times are the rendering thread's CPU time,
// so a busy machine does not pass for a slow renderer. Exits non-zero when a bound is broken.
// Run by hand from the build folder: bench_plain_text_body
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/renderer/plain_text_body.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo::bench_plain_text_body {
namespace {

// About 50 bytes a line, each line with an address of its own.
std::string addressText(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 100);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += "Read https://host" + std::to_string(i) + ".example/p?id=" + std::to_string(i) + " today.\n";
    }
    return text;
}

struct Measured {
    std::size_t units;
    double milliseconds;
};

bool reportLinear(const char* name, const char* unit, double unitScale, const std::vector<Measured>& measured,
                  double bound) {
    for (const auto& m : measured) {
        std::printf("%-22s %10zu %-7s %9.2f ms %9.4f ms per %s\n", name, m.units, unit, m.milliseconds,
                    m.milliseconds / (static_cast<double>(m.units) / unitScale), unit);
    }
    const double first = measured.front().milliseconds / static_cast<double>(measured.front().units);
    const double last = measured.back().milliseconds / static_cast<double>(measured.back().units);
    const bool linear = last <= bound * first;
    std::printf("%-22s largest/smallest per %s: %.2f %s\n", name, unit, last / first, linear ? "ok" : "NOT LINEAR");
    return linear;
}

}  // namespace

int benchMain(int, char**) {
    bool ok = true;

    std::vector<Measured> addresses;
    std::size_t links = 0;
    for (const std::size_t bytes : {100'000u, 1'000'000u, 5'000'000u}) {
        const std::string text = addressText(bytes);
        SanitizedMessage kept;  // the caller keeps the result: freeing it is not part of rendering
        const double ms = bestMilliseconds(
            [&] {
                kept = PlainTextBody::render(text, "m0", true);
                return kept.links.size();
            },
            links);
        addresses.push_back({text.size(), ms});
    }
    std::printf("5 MB body: %zu distinct links in %.1f ms (%s)\n", links, addresses.back().milliseconds,
                addresses.back().milliseconds < 1000 ? "under 1 s" : "OVER 1 s");
    ok = addresses.back().milliseconds < 1000 && links >= 100'000 && ok;
    ok = reportLinear("addresses", "MB", 1e6, addresses, 1.5) && ok;

    std::vector<Measured> longLine;
    for (const std::size_t bytes : {100'000u, 500'000u, 2'000'000u}) {
        const std::string text = "see https://a.example/" + std::string(bytes, 'x');
        std::size_t size = 0;
        const double ms = bestMilliseconds([&] { return PlainTextBody::render(text, "m0", true).bodyHTML.size(); }, size);
        longLine.push_back({text.size(), ms});
    }
    ok = reportLinear("one-address line", "MB", 1e6, longLine, 1.5) && ok;

    std::vector<Measured> contentIDs;
    for (const std::size_t count : {6'000u, 20'000u, 60'000u}) {
        std::vector<std::string> sources;
        for (std::size_t i = 0; i < count; ++i) sources.push_back("cid:<part" + std::to_string(i) + "@mail.example>");
        std::size_t listed = 0;
        std::optional<ResourceResolver> kept;
        const double ms = bestMilliseconds(
            [&] {
                kept.emplace(RemoteContentPolicy::blocked, "m0");
                for (const auto& source : sources) (void)kept->resolve(source);
                return kept->contentIDs().size();
            },
            listed);
        contentIDs.push_back({count, ms});
        ok = listed == count && ok;
    }
    ok = reportLinear("cid sources", "1000", 1000, contentIDs, 3.0) && ok;
    return ok ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_plain_text_body", benchMain};

}  // namespace velmo::bench_plain_text_body
