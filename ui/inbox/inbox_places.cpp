// Where the list is: moving between places and destinations, ending a search or a to-do place on
// the way, and the small readers of the current place.
#include <algorithm>
#include <utility>
#include <variant>

#include "ui/inbox/inbox_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

// The query's fields a place sets: the account wins over a space when both are present.
struct PlaceFields {
    std::optional<std::string> spaceID;
    std::optional<std::string> accountID;
};

PlaceFields fieldsOf(const Place& place) {
    if (const auto* space = std::get_if<Place::Space>(&place.value)) return {space->id, std::nullopt};
    if (const auto* account = std::get_if<Place::Account>(&place.value)) return {std::nullopt, account->id};
    return {};
}

bool sidebarLists(const SidebarSnapshot& sidebar, const Place& place) {
    if (const auto* space = std::get_if<Place::Space>(&place.value)) {
        return std::any_of(sidebar.spaces.begin(), sidebar.spaces.end(),
                           [&](const SpaceSummary& listed) { return listed.id == space->id; });
    }
    if (const auto* account = std::get_if<Place::Account>(&place.value)) {
        return std::any_of(sidebar.accounts.begin(), sidebar.accounts.end(),
                           [&](const AccountSummary& listed) { return listed.id == account->id; });
    }
    return true;
}

}  // namespace

void InboxModel::showPlace(const Place& target) {
    pendingReveal.set(std::nullopt);
    const Place old = currentPlace();
    const bool endedSearch = search.closeSearch();
    const bool leftTodos = closeTodos();
    const bool closedSomething = endedSearch || leftTodos;
    // A place the sidebar does not list is not entered; the list of whatever a closed search or
    // to-do place gave back is still read anew, or it would stay on the search's rows.
    if (target == old || !sidebarLists(sidebar.get(), target)) {
        if (closedSomething) queryDidChange();
        return;
    }
    auto [spaceID, accountID] = fieldsOf(target);
    const bool spaceChanges = spaceID != query->spaceID;
    ThreadQuery moved = query.get();
    moved.spaceID = std::move(spaceID);
    query.set(moved);
    moved.accountID = std::move(accountID);
    query.set(std::move(moved));
    queryDidChange();
    if (hasStarted.get() && spaceChanges) startSidebarObservation();
    onPlaceChange.notify(old, target);
}

void InboxModel::showSpace(const std::optional<std::string>& id) {
    showPlace(id ? Place::space(*id) : Place::all());
}

void InboxModel::showDestination(const Destination& destination) {
    pendingReveal.set(std::nullopt);
    const bool endedSearch = search.closeSearch();
    const bool leftTodos = closeTodos();
    if (destination != query->destination) {
        ThreadQuery moved = query.get();
        moved.destination = destination;
        query.set(std::move(moved));
        queryDidChange();
    } else if (endedSearch || leftTodos) {
        queryDidChange();
    }
}

void InboxModel::showNeedsReply() {
    pendingReveal.set(std::nullopt);
    const bool endedSearch = search.closeSearch();
    const bool leftTodos = closeTodos();
    if (isShowingNeedsReply() && !endedSearch && !leftTodos) return;
    ThreadQuery moved = query.get();
    moved.destination = Destination::inbox();
    query.set(moved);
    moved.filters.needsReply = true;
    query.set(std::move(moved));
    queryDidChange();
}

bool InboxModel::isShowingNeedsReply() const {
    return !search.session.get() && query->destination == Destination::inbox() && query->filters.needsReply;
}

Place InboxModel::currentPlace() const {
    if (query->accountID) return Place::account(*query->accountID);
    if (query->spaceID) return Place::space(*query->spaceID);
    return Place::all();
}

std::string InboxModel::currentSpaceName() const {
    if (!query->spaceID) return "All";
    return spaceName(*query->spaceID).value_or("All");
}

std::optional<AccountSummary> InboxModel::currentAccount() const { return search.queryAccount(); }

std::optional<std::string> InboxModel::spaceName(const std::string& spaceID) const {
    const auto found = spaceNames.find(spaceID);
    if (found == spaceNames.end()) return std::nullopt;
    return found->second;
}

std::string InboxModel::countPhrase(std::int64_t count, std::string_view noun) const {
    return velmo::countPhrase(count, noun, locale);
}

}  // namespace velmo
