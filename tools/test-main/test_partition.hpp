#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Which of a test program's cases one CTest entry runs: the light or the heavy ones (the heavy as a
// filter, VELMO_HEAVY_TESTS in CMakeLists.txt), and of those one shard, balanced by the cases' times
// in the last run rather than by their count.

// GoogleTest's filter grammar: "positive patterns[-negative patterns]", patterns separated by ':',
// '*' and '?' as wildcards; an empty positive part matches everything.
[[nodiscard]] bool matchesTestFilter(std::string_view fullName, std::string_view filter);

// Reads "<Suite.Name>\t<seconds>" lines; an absent or unreadable file gives no times.
[[nodiscard]] std::map<std::string, double, std::less<>> readTestTimes(const std::string& path);

// Deals `names` (in registration order) over `shards` shards, longest first, each to the shard with
// the least time so far. A case without a time counts as the median of the known ones (1 when none
// is known), so a fresh build folder deals by count. Every shard computes the same deal. Returns
// the names of shard `index`, in registration order.
[[nodiscard]] std::vector<std::string> shardOfTests(const std::vector<std::string>& names,
                                                    const std::map<std::string, double, std::less<>>& times,
                                                    int shards, int index);

}  // namespace velmo
