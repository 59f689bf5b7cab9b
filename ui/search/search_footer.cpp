/*
 * Gives each search footer state its fixed English line; only the truncated state builds its text,
 * from the result limit.
 */
#include "ui/search/search_footer.hpp"

namespace velmo {

std::string searchFooterText(SearchFooter footer) {
    switch (footer) {
        case SearchFooter::end: return "That’s everything.";
        case SearchFooter::truncated:
            return "These are the first " + std::to_string(kSearchFooterResultLimit) + ". Add a word to narrow it.";
        case SearchFooter::stillFetching: return "Still getting older mail. More may turn up.";
        case SearchFooter::offline: return "Offline. These are the results on this computer.";
        case SearchFooter::providerOffer: return "Search Gmail too";
        case SearchFooter::providerSearching: return "Searching the rest of your mail in Gmail.";
        case SearchFooter::providerIncluded: return "That’s everything, here and in Gmail.";
        case SearchFooter::providerFailed:
            return std::string("Couldn’t reach ") + "Gmail" + ". These are the results on this computer.";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new state lacks its text.
    return {};
}

}  // namespace velmo
