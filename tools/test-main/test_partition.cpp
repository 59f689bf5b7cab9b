/*
 * Selects test cases by a name filter and deals them into shards of similar running time. The
 * filter is split into positive and negative patterns, which a small wildcard matcher tests one by
 * one. Times read from a file serve as weights for a greedy deal, which depends on its arguments
 * alone, so that separate processes given the same input agree on it without talking to each
 * other.
 */
#include "tools/test-main/test_partition.hpp"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace velmo {
namespace {

// Iterative glob with backtracking to the last '*': linear enough for names and patterns this short.
bool globMatches(std::string_view text, std::string_view pattern) {
    // t and p walk the text and the pattern; starP and starT remember the last '*' and where the
    // text it covers ends.
    std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star covers nothing at first.
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // For "Foo.Bar" and "*Bar" it grows to "Foo." before "Bar" fits.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Anything left but stars is unmatched: "A*" fits "A", "AB" does not.
    return p == pattern.size();
}

bool matchesAny(std::string_view name, std::string_view patterns) {
    while (true) {
        // Without a colon, substr takes the whole remainder, which is then the last pattern.
        const std::size_t colon = patterns.find(':');
        if (globMatches(name, patterns.substr(0, colon))) return true;
        if (colon == std::string_view::npos) return false;
        patterns.remove_prefix(colon + 1);
    }
}

}  // namespace

bool matchesTestFilter(std::string_view fullName, std::string_view filter) {
    // The first dash splits the filter, and exclusion wins: "A.*-A.x" accepts A.y but not A.x, and
    // "-*" accepts nothing.
    const std::size_t dash = filter.find('-');
    const std::string_view positive = filter.substr(0, dash);
    if (!positive.empty() && !matchesAny(fullName, positive)) return false;
    return dash == std::string_view::npos || !matchesAny(fullName, filter.substr(dash + 1));
}

std::map<std::string, double, std::less<>> readTestTimes(const std::string& path) {
    std::map<std::string, double, std::less<>> times;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            // The right side is evaluated first, so a number that cannot be read adds no entry. A
            // repeated name keeps its last time.
            times[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
        } catch (const std::exception&) {
            // A damaged line costs that case its time, nothing more.
        }
    }
    return times;
}

std::vector<std::string> shardOfTests(const std::vector<std::string>& names,
                                      const std::map<std::string, double, std::less<>>& times, int shards,
                                      int index) {
    std::vector<double> known;
    for (const std::string& name : names) {
        if (const auto found = times.find(name); found != times.end()) known.push_back(found->second);
    }
    double unknown = 1;
    if (!known.empty()) {
        // Places just the middle element, the upper one for an even count: 1, 2, 8, 9 gives 8.
        std::nth_element(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(known.size() / 2), known.end());
        unknown = known[known.size() / 2];
    }
    std::vector<double> weight(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = times.find(names[i]);
        weight[i] = found != times.end() ? found->second : unknown;
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps equal weights in registration order, so every shard's process sees the same
    // sequence.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });

    std::vector<double> load(static_cast<std::size_t>(std::max(shards, 1)), 0);
    std::vector<bool> mine(names.size(), false);
    for (const std::size_t i : order) {
        // Ties go to the lowest shard. Weights 5, 4, 3, 3 over two shards go to 0, 1, 1, 0, for
        // loads of 8 and 7.
        const auto lightest = static_cast<int>(std::min_element(load.begin(), load.end()) - load.begin());
        load[static_cast<std::size_t>(lightest)] += weight[i];
        mine[i] = lightest == index;
    }
    std::vector<std::string> shard;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (mine[i]) shard.push_back(names[i]);
    }
    return shard;
}

}  // namespace velmo
