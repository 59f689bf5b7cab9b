/*
 * Works out which place the search bar's chip can switch to or away from, words the chip, and
 * carries out the switch. The chip and the toggle both begin with the same place lookup, so what
 * the chip offers is what the toggle does while the session and sidebar stay unchanged. Nothing is
 * kept between calls: each one reads the open session's scope and origin and the sidebar's spaces
 * afresh.
 */
#include <algorithm>
#include <string>
#include <variant>

#include "ui/commands/search_keys_hint.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_search.hpp"

namespace velmo {
namespace {

// Only the first nine spaces have a shortcut of their own.
constexpr std::size_t kScopeChipSpaceKeys = 9;

}  // namespace

// A narrowed scope is itself the place. Under all mail the place falls back to the space the
// search was opened from, if it had one.
std::optional<SearchScope> InboxSearch::scopeChipPlace() const {
    const auto& open = session.get();
    if (!open) return std::nullopt;
    const SearchScope scope = searchScope();
    if (!std::holds_alternative<SearchScope::AllMail>(scope.value)) return scope;
    const auto& spaceID = open->origin.query.spaceID;
    if (!spaceID) return std::nullopt;
    const auto& spaces = fields_.sidebar->spaces;
    // The origin keeps its space ID even when the space has left the sidebar, so the ID counts
    // only while it is still listed.
    if (std::none_of(spaces.begin(), spaces.end(), [&spaceID](const SpaceSummary& listed) {
            return listed.id == *spaceID;
        })) {
        return std::nullopt;
    }
    return SearchScope::space(*spaceID);
}

std::optional<SearchScopeChip> InboxSearch::searchScopeChip() const {
    const auto place = scopeChipPlace();
    if (!place) return std::nullopt;
    const std::string title = scopeTitle(*place);
    SearchScopeChip chip{.title = "In " + title};
    if (!std::holds_alternative<SearchScope::AllMail>(searchScope().value)) {
        chip.isOn = true;
        chip.hint = "Searches all mail instead";
        chip.key = SearchKeysHint::allMail();
        return chip;
    }
    chip.hint = "Searches " + title + " only";
    // Reached only under all mail, where the place can only be the origin space.
    if (const auto* space = std::get_if<SearchScope::Space>(&place->value)) {
        const auto& spaces = fields_.sidebar->spaces;
        const auto listed = std::find_if(spaces.begin(), spaces.end(),
                                         [space](const SpaceSummary& each) { return each.id == space->id; });
        // An unlisted space gives the list's size here, which the end check rejects. Index 1 asks
        // for the shortcut of space 2, while index 9, the tenth space, gets no key.
        const auto position = static_cast<std::size_t>(listed - spaces.begin());
        if (listed != spaces.end() && position < kScopeChipSpaceKeys) {
            if (const auto stroke = Shortcuts::stroke(ShortcutAction::showSpace(static_cast<int>(position) + 1))) {
                chip.key = stroke->hint();
            }
        }
    }
    return chip;
}

// Widening from Trash does not remember Trash: the next toggle goes to the origin space, or does
// nothing if there is none.
void InboxSearch::toggleSearchScopeChip() {
    const auto place = scopeChipPlace();
    if (!place) return;
    if (std::holds_alternative<SearchScope::AllMail>(searchScope().value)) {
        setSearchScope(*place);
    } else {
        setSearchScope(SearchScope::allMail());
    }
}

}  // namespace velmo
