// The search's palette commands: opening the search and searching one of the fixed places, and,
// while a search is open, widening it, asking Gmail, forgetting the recent searches and closing it.
#include <string>
#include <utility>
#include <vector>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/search_keys_hint.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

// Each fixed place's own keywords, after the ones every place command has, in the order of
// `SearchScope::fixedScopes()`.
const std::vector<std::string>& placeKeywords(const SearchScope& scope) {
    // The lists are static because a reference to one of them is returned and must outlive the
    // call. All mail is the fallback, so a scope that matches none of the checks below gets its
    // words.
    static const std::vector<std::string> allMail{"Archive", "Archived", "Everything", "All"};
    static const std::vector<std::string> sent{"Outbox", "Written"};
    static const std::vector<std::string> drafts{"Draft", "Unsent"};
    static const std::vector<std::string> scheduled{"Send later", "Queue", "Waiting"};
    static const std::vector<std::string> trash{"Deleted", "Bin"};
    if (std::holds_alternative<SearchScope::Sent>(scope.value)) return sent;
    if (std::holds_alternative<SearchScope::Drafts>(scope.value)) return drafts;
    if (std::holds_alternative<SearchScope::Scheduled>(scope.value)) return scheduled;
    if (std::holds_alternative<SearchScope::Trash>(scope.value)) return trash;
    return allMail;
}

}  // namespace

// Builds the list anew on each call: opening, then the fixed places, then the commands that need
// an open search. Which commands are present and which place is current are settled now, while
// each run closure acts on the model as it is when run. The model must be owned by a shared_ptr,
// or shared_from_this throws, and each closure holds a strong reference that keeps the model alive
// as long as the command.
std::vector<PaletteCommand> InboxModel::searchPaletteCommands() {
    const auto self = shared_from_this();
    const auto& open = search.session.get();
    std::vector<PaletteCommand> commands;
    commands.push_back({.id = "search.open",
                        .title = "Search",
                        .keywords = {"Find", "Look for", "Mail"},
                        .key = SearchKeysHint::search(),
                        .group = PaletteGroup::mail,
                        .run = [self] { self->search.openSearch(); }});

    // A place is current only where the results say the text named it.
    const std::optional<SearchScope> namedScope =
        open && open->summary && open->summary->namesScope ? std::optional(open->summary->scope) : std::nullopt;
    // An empty namedScope equals no scope, so without a search, without results or with a scope
    // the text did not name, no place is marked current.
    for (const SearchScope& scope : SearchScope::fixedScopes()) {
        // Each fixed scope must have a key and a title, as both are dereferenced. The key
        // "scheduled" gives the ID "search.place.scheduled", the detail "in:scheduled" and the
        // search text "in:scheduled ", whose final space keeps the next typed word apart from the
        // token.
        const std::string keyWord(*scope.key());
        std::vector<std::string> keywords{"Go to", "Search", "Mail"};
        const auto& own = placeKeywords(scope);
        keywords.insert(keywords.end(), own.begin(), own.end());
        commands.push_back({.id = "search.place." + keyWord,
                            .title = std::string(*scope.title()),
                            .detail = "in:" + keyWord,
                            .keywords = std::move(keywords),
                            .group = PaletteGroup::goTo,
                            .isCurrent = namedScope == scope,
                            .run = [self, text = "in:" + keyWord + " "] { self->search.openSearch(text); }});
    }
    // From here on the commands act on an open search, so without one the list ends with the
    // places.
    if (!open) return commands;

    // Scope alone does not decide this: all mail limited to one account can be widened too.
    if (search.canWidenSearch()) {
        commands.push_back({.id = "search.widen",
                            .title = std::string(SearchWording::widenOffer),
                            .keywords = {"Everything", "Scope", "Wider"},
                            .key = SearchKeysHint::allMail(),
                            .group = PaletteGroup::mail,
                            .run = [self] { self->search.widenSearch(); }});
    }
    // Offered once the results' summary says the provider is available, so not before a summary
    // has arrived.
    if (search.canSearchProvider()) {
        commands.push_back({.id = "search.provider",
                            .title = std::string(SearchWording::providerOffer),
                            .keywords = {"More", "Server", "Older"},
                            .key = SearchKeysHint::provider(),
                            .group = PaletteGroup::mail,
                            .run = [self] { self->search.searchProvider(); }});
    }
    if (!search.recentSearches->empty()) {
        commands.push_back({.id = "search.clearRecents",
                            .title = "Clear recent searches",
                            .keywords = {"Forget", "History"},
                            .group = PaletteGroup::mail,
                            .run = [self] { self->search.clearRecentSearches(); }});
    }
    // Closing has no further condition and stays last in the list. Its hint is made from the
    // Escape key stroke itself and reads "Esc".
    commands.push_back({.id = "search.close",
                        .title = "Close search",
                        .keywords = {"Leave", "Back"},
                        .key = KeyStroke{InboxKey::special(InboxKey::Special::escape)}.hint(),
                        .group = PaletteGroup::mail,
                        .run = [self] { self->search.dismissSearch(); }});
    return commands;
}

}  // namespace velmo
