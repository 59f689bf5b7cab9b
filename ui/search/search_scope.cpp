/*
 * Gives each search scope its display title and its "in:" word from one table, looked up by the
 * index of the variant's active case. A space has an empty entry, so both lookups return nullopt
 * for it.
 */
#include "ui/search/search_scope.hpp"

#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

struct ScopeNames {
    std::string_view title;
    std::string_view key;
};

// Indexed by the case number; the space has no names of its own.
constexpr std::optional<ScopeNames> kScopeNames[] = {
    ScopeNames{SearchWording::allMail, "all"},
    std::nullopt,
    ScopeNames{SearchWording::sent, "sent"},
    ScopeNames{SearchWording::drafts, "drafts"},
    ScopeNames{SearchWording::scheduled, "scheduled"},
    ScopeNames{SearchWording::trash, "trash"},
};
// Catches a missing or extra entry but not a wrong order: whoever reorders the variant must
// reorder the table too.
static_assert(std::size(kScopeNames) == std::variant_size_v<decltype(SearchScope::value)>);

}  // namespace

const std::vector<SearchScope>& SearchScope::fixedScopes() {
    // Built once, on the first call, so the returned reference stays valid and later calls
    // allocate nothing.
    static const std::vector<SearchScope> scopes = {allMail(), sent(), drafts(), scheduled(), trash()};
    return scopes;
}

std::optional<std::string_view> SearchScope::title() const noexcept {
    const auto& names = kScopeNames[value.index()];
    if (!names) return std::nullopt;
    return names->title;
}

std::optional<std::string_view> SearchScope::key() const noexcept {
    const auto& names = kScopeNames[value.index()];
    if (!names) return std::nullopt;
    return names->key;
}

bool SearchScope::isOutgoing() const noexcept {
    return std::holds_alternative<Drafts>(value) || std::holds_alternative<Scheduled>(value);
}

}  // namespace velmo
