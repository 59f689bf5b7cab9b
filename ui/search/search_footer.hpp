#pragma once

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

}  // namespace velmo
