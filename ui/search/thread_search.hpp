#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/hash/hash_fields.hpp"
#include "ui/search/search_scope.hpp"

namespace velmo {

// One search request as the list query carries it. `text` is kept exactly as typed, so texts
// that differ only in surrounding spaces are different searches.
struct ThreadSearch {
    std::string text{};
    SearchScope scope = SearchScope::allMail();
    bool asksProvider = false;  // Gmail's own search is asked too

    bool operator==(const ThreadSearch&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadSearch> {
    std::size_t operator()(const velmo::ThreadSearch& search) const noexcept {
        return velmo::hashFields(search.text, search.scope, search.asksProvider);
    }
};
