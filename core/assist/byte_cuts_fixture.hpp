#pragma once
// How the stream tests cut their bytes: a stream's reading must not depend on where the network
// splits it, so each input is read whole, in two chunks at every byte boundary, and byte by byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One way of cutting a text: its chunks in order, and how the test names it.
struct ByteCut {
    std::string name;
    std::vector<std::string_view> chunks;
};

inline std::vector<ByteCut> everyWayOfCutting(std::string_view bytes) {
    std::vector<ByteCut> ways{{"whole", {bytes}}};
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ways.push_back({"cut at " + std::to_string(cut), {bytes.substr(0, cut), bytes.substr(cut)}});
    }
    ByteCut single{"one byte at a time", {}};
    for (std::size_t at = 0; at < bytes.size(); ++at) single.chunks.push_back(bytes.substr(at, 1));
    ways.push_back(std::move(single));
    return ways;
}

}  // namespace velmo
