#pragma once

namespace velmo {

// The closing line of a search list: whether the results are complete and whether Gmail can be
// searched too. Its text is `SearchWording::footer`.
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

}  // namespace velmo
