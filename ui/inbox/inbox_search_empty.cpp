/*
 * Words the message for a search that found nothing: a title for what was sought and an optional
 * detail for where it looked or what it did not reach. The typed search, once resolved, supplies
 * the names and terms, and the last results' summary, when there is one, tells how far the search
 * got. Title and detail are each picked by the first branch that matches, so the order of the
 * branches is their priority. An unknown space name comes before them all and returns at once.
 */
#include <string>
#include <string_view>
#include <variant>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

// Counted in grapheme clusters, so a cut does not split a character made of several bytes or code
// points.
constexpr std::size_t kEmptyMessageNameLength = 32;

// A name as the empty message quotes it: whole up to 32 characters, else cut there and trimmed,
// with an ellipsis.
std::string shortenedSearchName(std::string_view name) {
    if (graphemeCount(name) <= kEmptyMessageNameLength) return std::string(name);
    const auto cut = name.substr(0, graphemePrefixLength(name, kEmptyMessageNameLength));
    return std::string(trimWhitespaceAndNewlines(cut)) + "…";
}

std::string quotedSearchName(std::string_view lead, std::string_view name) {
    return std::string(lead) + "“" + shortenedSearchName(name) + "”.";
}

}  // namespace

// Works with or without a session, resolved search or summary; a missing one just rules out the
// branches that need it.
InboxSearch::EmptyTexts InboxSearch::searchEmptyMessage() const {
    const auto& open = session.get();
    const SearchSummary* summary = open && open->summary ? &*open->summary : nullptr;
    const auto resolved = resolvedSearch();

    // Once there is a summary its list decides, even when empty; the typed places count only
    // before that. The last alternative is a temporary, so the expression yields a copy, which the
    // reference keeps alive.
    const auto& unknown = summary ? summary->unknownPlaces : resolved ? resolved->unknownPlaces : std::vector<std::string>{};
    if (!unknown.empty()) {
        return {quotedSearchName("No space called ", unknown.front()), "Check the name, or look through all mail."};
    }

    const SearchScope scope = searchScope();
    const bool inAllMail = std::holds_alternative<SearchScope::AllMail>(scope.value);
    const std::string title = scopeTitle(scope);
    EmptyTexts texts;
    const SearchQuery empty{};
    const SearchQuery& query = resolved ? resolved->query : empty;
    // Terms, or a sender together with a recipient, leave no single name to quote. A filter such
    // as is:unread sets none of these and falls through to the scope: "Nothing in Sent."
    if (!query.terms.empty() || (!query.from.empty() && !query.to.empty())) {
        texts.title = "Nothing found.";
    } else if (!query.from.empty()) {
        texts.title = quotedSearchName("No mail from ", query.from.front());
    } else if (!query.to.empty()) {
        texts.title = quotedSearchName("No mail to ", query.to.front());
    } else if (!inAllMail) {
        texts.title = "Nothing in " + title + ".";
    } else {
        texts.title = "Nothing matches.";
    }

    using Provider = SearchSummary::Provider;
    const std::string provider(SearchWording::providerName);
    // A running provider search outranks being offline, and being offline counts only while the
    // mailbox is incomplete. Offline with a complete mailbox and a failed provider therefore
    // reports the failure. Without a summary only the narrowed scope can give a detail; otherwise
    // it stays unset.
    if (summary && summary->provider == Provider::searching) {
        texts.detail = std::string(SearchWording::providerSearching);
    } else if (summary && fields_.sidebar->isOffline && !summary->isMailboxComplete) {
        texts.detail = "Offline. Only the mail on this computer was searched.";
    } else if (summary && summary->provider == Provider::failed) {
        texts.detail = "Couldn’t reach " + provider + ". Only the mail on this computer was searched.";
    } else if (summary && summary->provider == Provider::unavailable && !summary->isMailboxComplete) {
        texts.detail = "Older mail is still on its way. Try again in a moment.";
    } else if (!inAllMail) {
        texts.detail = "Looked in " + title + ".";
    } else if (summary && summary->provider == Provider::included) {
        texts.detail = "Looked here and in " + provider + ".";
    }
    return texts;
}

}  // namespace velmo
