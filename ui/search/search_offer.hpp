#pragma once
#include <string>

namespace velmo {

// An offer of the search bar to look further: all mail instead of one place, or Gmail's own
// search too. Identified by `kind`; the search offers at most one of each.
struct SearchOffer {
    enum class Kind { widen, provider };

    Kind kind = Kind::widen;
    std::string title{};
    std::string key{};  // the key hint shown beside the title

    bool operator==(const SearchOffer&) const = default;
};

}  // namespace velmo
