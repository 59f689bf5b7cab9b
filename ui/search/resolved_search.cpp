/*
 * Turns typed search text and the scope chosen outside it into one resolved search. Without "in:"
 * places the chosen scope stands, provided its space is still listed. Otherwise each typed place
 * is tried as an exact space name, an exact built-in word, then an unambiguous prefix, and what is
 * left goes to unknownPlaces. A built-in place outranks spaces for the scope, but the spaces stay
 * listed beside it.
 */
#include "ui/search/resolved_search.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/text/text_folding.hpp"

namespace velmo {
namespace {

// The built-in places one of whose words passes the test, each once, in their order.
template <class Test>
std::vector<SearchScope> placesNamed(Test test) {
    std::vector<SearchScope> result;
    for (const SearchScope& place : SearchScope::fixedScopes()) {
        const auto words = SearchInput::placeWords(place);
        if (std::any_of(words.begin(), words.end(), test)) result.push_back(place);
    }
    return result;
}

}  // namespace

ResolvedSearch::ResolvedSearch(std::string_view text, const SearchScope& chosen, const std::vector<SearchSpace>& spaces)
    : query(text), namesScope(!query.spaces.empty()) {
    // The query searches the resolved spaces by their names.
    std::vector<std::string> spaceNames;
    // Keeps spaceIDs and spaceNames in step and skips a space already resolved, so "in:Work
    // in:WORK" adds it once.
    const auto addSpace = [&](const SearchSpace& space) {
        if (std::find(spaceIDs.begin(), spaceIDs.end(), space.id) != spaceIDs.end()) return;
        spaceIDs.push_back(space.id);
        spaceNames.push_back(space.name);
    };
    if (!namesScope) {
        const auto* chosenSpace = std::get_if<SearchScope::Space>(&chosen.value);
        const auto listed = chosenSpace ? std::find_if(spaces.begin(), spaces.end(),
                                                       [&](const SearchSpace& s) { return s.id == chosenSpace->id; })
                                        : spaces.end();
        if (listed != spaces.end()) addSpace(*listed);
        // Only a chosen space that is no longer listed falls back to all mail; a chosen built-in
        // place passes through unchanged.
        scope = chosenSpace && listed == spaces.end() ? SearchScope::allMail() : chosen;
    } else {
        std::optional<SearchScope> place;
        // A later built-in place is dropped: one search looks in one of them.
        const auto choosePlace = [&](const SearchScope& named) {
            if (!place) place = named;
        };
        for (const std::string& typed : query.spaces) {
            const std::string f = folded(typed);
            const auto exactSpace =
                std::find_if(spaces.begin(), spaces.end(), [&](const SearchSpace& s) { return folded(s.name) == f; });
            if (exactSpace != spaces.end()) {
                addSpace(*exactSpace);
                continue;
            }
            // Exact words come before prefixes, so "in:trash" means the trash even when a space is
            // called "Trash talk".
            if (const auto exactPlaces = placesNamed([&](std::string_view word) { return word == f; });
                !exactPlaces.empty()) {
                choosePlace(exactPlaces.front());
                continue;
            }
            std::vector<const SearchSpace*> spacePrefixes;
            for (const SearchSpace& s : spaces) {
                if (folded(s.name).starts_with(f)) spacePrefixes.push_back(&s);
            }
            const auto placePrefixes = placesNamed([&](std::string_view word) { return word.starts_with(f); });
            // A prefix counts only when it has a single match across spaces and built-in places
            // together. With spaces "Work" and "Workshop", "works" finds one and "wor" finds two,
            // so "wor" is reported as unknown.
            if (spacePrefixes.size() == 1 && placePrefixes.empty()) {
                addSpace(*spacePrefixes.front());
            } else if (spacePrefixes.empty() && placePrefixes.size() == 1) {
                choosePlace(placePrefixes.front());
            } else {
                unknownPlaces.push_back(typed);
            }
        }
        // When every typed place is unknown, neither branch runs and the scope keeps its default
        // of all mail, not the chosen one.
        if (place) {
            scope = *place;
        } else if (!spaceIDs.empty()) {
            scope = SearchScope::space(spaceIDs.front());
        }
    }

    // Replaced only now, because the loop above reads the typed places from query.spaces.
    query.spaces = std::move(spaceNames);
}

}  // namespace velmo
