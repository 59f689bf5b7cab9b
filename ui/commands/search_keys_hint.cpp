/*
 * Gives the key labels shown beside the search controls, each taken from the stroke bound to its
 * action or from a fixed text when none is bound.
 */
#include "ui/commands/search_keys_hint.hpp"

#include <string_view>

#include "ui/commands/shortcuts.hpp"

namespace velmo {
namespace {

std::string searchKeyHint(SearchKeysHint::StrokeLookup lookup, const ShortcutAction& action,
                          std::string_view fallback) {
    // A null lookup selects the real shortcut table, which is what the default argument does.
    const auto stroke = (lookup ? lookup : &Shortcuts::stroke)(action);
    return stroke ? stroke->hint() : std::string(fallback);
}

}  // namespace

std::string SearchKeysHint::search(StrokeLookup lookup) { return searchKeyHint(lookup, ShortcutAction::search, "/"); }

std::string SearchKeysHint::allMail(StrokeLookup lookup) {
    return searchKeyHint(lookup, ShortcutAction::showSpace(0), "Ctrl+0");
}

std::string SearchKeysHint::provider(StrokeLookup lookup) {
    return searchKeyHint(lookup, ShortcutAction::searchProvider, "Ctrl+G");
}

}  // namespace velmo
