/*
 * Handles the keyboard and the recent searches of the search field by editing the optional
 * session. Apart from clearRecentSearches, the methods here change nothing while no search is
 * open. New text goes through setSearchText and is followed by focusSearchField, so completing,
 * reusing or clearing text brings the keyboard back to the field. The keyboardInField flag gates
 * the suggestions, and isSearchBlank decides whether the arrow keys and Return act on the recent
 * searches or on the result list.
 */
#include <algorithm>
#include <cstddef>
#include <utility>
#include <variant>

#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {

std::vector<SearchCompletion> InboxSearch::searchSuggestions() const {
    const auto& open = session.get();
    if (!open || !open->keyboardInField) return {};
    std::vector<SearchSpace> spaces;
    spaces.reserve(fields_.sidebar->spaces.size());
    for (const auto& space : fields_.sidebar->spaces) spaces.push_back({space.id, space.name});
    return SearchInput{open->text}.completions(spaces, searchSenders.get());
}

// Without a completion the first suggestion is taken. Suggestions exist only while the keyboard is
// in the field, so that path does nothing once it has left; a completion passed in is applied
// either way.
void InboxSearch::acceptSearchSuggestion(const std::optional<SearchCompletion>& completion) {
    std::optional<SearchCompletion> taken = completion;
    if (!taken) {
        auto suggestions = searchSuggestions();
        if (suggestions.empty()) return;
        taken = std::move(suggestions.front());
    }
    if (!session.get()) return;
    SearchInput input{session.get()->text};
    input.apply(*taken);
    setSearchText(std::move(input.text), false);
    focusSearchField();
}

void InboxSearch::keyboardEnteredSearchField() {
    const auto& open = session.get();
    if (!open || open->keyboardInField) return;
    session.edit([](std::optional<SearchSession>& changed) { changed->keyboardInField = true; });
}

void InboxSearch::keyboardLeftSearchField() {
    const auto& open = session.get();
    if (!open || !open->keyboardInField) return;
    session.edit([](std::optional<SearchSession>& changed) { changed->keyboardInField = false; });
}

void InboxSearch::moveSearchSelection(bool down) {
    const auto& open = session.get();
    if (!open) return;
    if (!isSearchBlank()) {
        fields_.keyboardRegion.set(InboxKeyboardRegion::list);
        host_.perform(down ? InboxCommand::selectNext : InboxCommand::selectPrevious);
        return;
    }
    const auto count = static_cast<int>(recentSearches->size());
    if (count == 0) return;
    // With 3 recent searches and no highlight, Down starts at -1 and lands on 0, Up starts at 3
    // and lands on 2. Down from 2 gives 3 and is held at 2; Up from 0 gives -1, which removes the
    // highlight.
    const int from = open->recentHighlight.value_or(down ? -1 : count);
    const int moved = from + (down ? 1 : -1);
    session.edit([moved, count](std::optional<SearchSession>& changed) {
        changed->recentHighlight = moved < 0 ? std::nullopt : std::optional<int>(std::min(moved, count - 1));
    });
}

void InboxSearch::submitSearch() {
    const auto& open = session.get();
    if (!open) return;
    if (isSearchBlank()) {
        const auto highlight = open->recentHighlight;
        if (highlight && *highlight >= 0 && static_cast<std::size_t>(*highlight) < recentSearches->size()) {
            useRecentSearch(recentSearches.get()[static_cast<std::size_t>(*highlight)]);
        }
        return;
    }
    // A search without threads is neither remembered nor left, so Return can be pressed again once
    // results are there.
    if (fields_.layout->threadCount() == 0) return;
    rememberSearch();
    keyboardLeftSearchField();
    fields_.keyboardRegion.set(InboxKeyboardRegion::list);
    fields_.showsFocusRing.set(true);
    // The first Return only moves into the list; with a row already selected, Return opens it.
    if (!fields_.selectedRow.get()) {
        host_.focusList();
    } else {
        host_.perform(InboxCommand::open);
    }
}

void InboxSearch::escapeSearch() {
    const auto& open = session.get();
    if (!open) return;
    if (open->text.empty()) {
        dismissSearch();
        return;
    }
    setSearchText("", false);
    focusSearchField();
}

void InboxSearch::rememberSearch() {
    if (!session.get() || isSearchBlank()) return;
    editRecentSearchStore([text = session.get()->text](RecentSearches& store) { store.record(text); });
}

void InboxSearch::useRecentSearch(std::string text) {
    if (!session.get()) return;
    setSearchText(std::move(text), false);
    focusSearchField();
}

void InboxSearch::highlightRecentSearch(std::optional<int> index) {
    if (!session.get()) return;
    // No index is valid and removes the highlight; with 3 recent searches, 2 is accepted and 3
    // ignored.
    if (index && (*index < 0 || static_cast<std::size_t>(*index) >= recentSearches->size())) return;
    session.edit([index](std::optional<SearchSession>& changed) { changed->recentHighlight = index; });
}

void InboxSearch::clearRecentSearches() {
    editRecentSearchStore([](RecentSearches& store) { store.clear(); });
    // The highlight is an index into the list just emptied, so it must go as well.
    if (session.get()) {
        session.edit([](std::optional<SearchSession>& changed) { changed->recentHighlight.reset(); });
    }
    if (fields_.announce) fields_.announce(std::string(SearchWording::recentsCleared));
}

}  // namespace velmo
