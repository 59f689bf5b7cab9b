/*
 * Builds the search texts that depend on a scope title or a footer state, reusing the shared
 * constants so that the same words appear wherever they are shown.
 */
#include "ui/search/search_wording.hpp"

namespace velmo {

std::string SearchWording::searching(std::string_view scopeTitle) {
    // The view is copied into a string first, as a string literal and a string_view cannot be
    // joined with +.
    return "Searching " + std::string(scopeTitle);
}

std::string SearchWording::fieldPrompt(std::string_view scopeTitle) {
    // Joining the parts would give "Search All mail", with a capital inside the sentence, so this
    // title takes the ready-made offer text.
    if (scopeTitle == allMail) return std::string(widenOffer);
    return "Search " + std::string(scopeTitle);
}

std::string SearchWording::footer(SearchFooter footer) {
    switch (footer) {
        case SearchFooter::end: return "That’s everything.";
        case SearchFooter::truncated:
            return "These are the first " + std::to_string(kSearchFooterResultLimit) + ". Add a word to narrow it.";
        case SearchFooter::stillFetching: return "Still getting older mail. More may turn up.";
        case SearchFooter::offline: return "Offline. These are the results on this computer.";
        case SearchFooter::providerOffer: return std::string(providerOffer);
        case SearchFooter::providerSearching: return std::string(providerSearching);
        case SearchFooter::providerIncluded: return "That’s everything, here and in " + std::string(providerName) + ".";
        case SearchFooter::providerFailed:
            return "Couldn’t reach " + std::string(providerName) + ". These are the results on this computer.";
    }
    // Every listed footer returns above; only a value outside the enumerators gets the empty line.
    return {};
}

}  // namespace velmo
