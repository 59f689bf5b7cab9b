#pragma once
#include <string>

namespace velmo {

// The closing line of a search list: whether the results are complete and whether Gmail can be
// searched too.
enum class SearchFooter {
    end,
    truncated,
    stillFetching,
    offline,
    providerOffer,
    providerSearching,
    providerIncluded,
    providerFailed,
};

// A search shows at most this many results before it asks for another word.
inline constexpr int kSearchFooterResultLimit = 200;

// The footer row's line.
[[nodiscard]] std::string searchFooterText(SearchFooter footer);

}  // namespace velmo
