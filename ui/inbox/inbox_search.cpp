#include "ui/inbox/inbox_search.hpp"

#include <utility>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/triage/triage_model.hpp"

namespace velmo {
namespace {

constexpr std::size_t kRecentSearchLimit = 8;
constexpr const char* kRecentSearchKey = "VelmoRecentSearches";

}  // namespace

InboxSearch::InboxSearch(InboxSearchHost& host, Fields fields)
    : host_(host), fields_(fields), recentSearchStore_(nullptr, kRecentSearchKey, kRecentSearchLimit) {}

InboxSearch::~InboxSearch() {
    if (searchSenderTask) searchSenderTask->cancel();
}

std::optional<ResolvedSearch> InboxSearch::resolvedSearch() const {
    const auto& searching = fields_.query->search;
    if (!searching) return std::nullopt;
    std::vector<SearchSpace> spaces;
    spaces.reserve(fields_.sidebar->spaces.size());
    for (const auto& space : fields_.sidebar->spaces) spaces.push_back({space.id, space.name});
    return ResolvedSearch(searching->text, searching->scope, spaces);
}

bool InboxSearch::isSearchBlank() const {
    auto resolved = resolvedSearch();
    if (!resolved) return false;
    // Place names count through `namesScope`, so a place that names nothing is not blank either.
    resolved->query.spaces.clear();
    return resolved->query.isEmpty() && !resolved->namesScope;
}

// The search issues word the empty search by what it looked for and where; until then one
// general line stands for every case.
InboxSearch::EmptyTexts InboxSearch::searchEmptyMessage() const { return {"Nothing matches."}; }

// The search issues add the sender lookup and the provider's rules; this opens the session, keeps
// the list to come back to and puts the text into the query.
void InboxSearch::openSearch(std::optional<std::string> text, std::optional<SearchScope> scope) {
    auto& trays = fields_.trays;
    const auto& layout = fields_.layout;
    if (trays.tray.get()) trays.tray.set(std::nullopt);
    fields_.pendingReveal.set(std::nullopt);
    host_.closeTodos();
    fields_.isReadingExpanded.set(false);

    const bool opened = !session.get();
    SearchSession next;
    if (const auto& open = session.get()) {
        next = *open;
        if (scope) next.scope = *scope;
        if (text) next.text = *text;
        next.recentHighlight.reset();
        next.keyboardInField = true;
        ++next.focusRequests;
    } else {
        SearchSession::Origin origin;
        origin.query = fields_.query.get();
        origin.collapsed = fields_.collapsed.get();
        origin.selectedRow = fields_.selectedRow.get();
        if (const auto thread = host_.selectedRowThread()) origin.selectedThread = thread->id;
        if (const auto row = fields_.selectedRow.get(); row && *row >= 0 && *row < layout->count()) {
            if (const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&layout->run(*row).kind)) {
                origin.selectedHeader = layout->sections()[static_cast<std::size_t>(header->section)].id;
            }
        }
        for (const auto row : fields_.triageModel.extendedRows.get()) {
            if (row < 0 || row >= layout->count()) continue;
            if (const auto thread = layout->thread(row)) origin.extendedThreads.push_back(thread->id);
        }
        origin.openThread = fields_.openThread.get();
        origin.scrollOffset = fields_.listScrollOffset;
        next.text = text.value_or("");
        const auto& spaceID = fields_.query->spaceID;
        next.scope = scope ? *scope : spaceID ? SearchScope::space(*spaceID) : SearchScope::allMail();
        next.origin = origin;
        searchReturn = std::move(origin);
        recentSearches.set(recentSearchStore_.texts());
        ThreadQuery cleared = fields_.query.get();
        cleared.filters = {};
        fields_.query.set(std::move(cleared));
        fields_.sections.set({});
        host_.rebuildLayout();
    }

    storeSearch(std::move(next));
    if (opened && fields_.announce) fields_.announce("Search");
}

void InboxSearch::storeSearch(SearchSession stored) {
    ThreadSearch wanted{std::string(trimWhitespaceAndNewlines(stored.text)), stored.scope};
    const bool changes = fields_.query->search != wanted;
    if (changes) stored.summary.reset();
    session.set(stored);
    if (!changes) return;
    ThreadQuery searching = fields_.query.get();
    searching.search = std::move(wanted);
    fields_.query.set(std::move(searching));
    if (isSearchBlank()) {
        fields_.sections.set({});
        host_.rebuildLayout();
    } else {
        stored.isPending = true;
        session.set(std::move(stored));
        host_.queryDidChange();
    }
}

// The search issues add the sender lookup of the new text.
void InboxSearch::setSearchText(std::string text, bool force) {
    if (!session.get()) return;
    SearchSession edited = *session.get();
    if (edited.text == text && !force) return;
    edited.text = std::move(text);
    edited.recentHighlight.reset();
    storeSearch(std::move(edited));
}

void InboxSearch::focusSearchField() {
    if (!session.get()) return;
    session.edit([](std::optional<SearchSession>& open) {
        open->keyboardInField = true;
        ++open->focusRequests;
    });
}

bool InboxSearch::closeSearch() {
    if (!session.get()) return false;
    if (searchSenderTask) searchSenderTask->cancel();
    searchSenderTask.reset();
    SearchSession::Origin origin = session.get()->origin;
    session.set(std::nullopt);
    searchSenders.set({});
    searchReturn.reset();
    fields_.collapsed.set(std::move(origin.collapsed));
    fields_.query.set(std::move(origin.query));
    host_.rebuildLayout();
    fields_.triageModel.extendedRows.set({});
    fields_.selectedRow.set(origin.selectedRow);
    fields_.triageModel.selectionAnchor = origin.selectedRow;
    fields_.openThread.set(std::move(origin.openThread));
    fields_.pendingScrollRestore = origin.scrollOffset;
    return true;
}

void InboxSearch::escapeSearch() {
    const auto& open = session.get();
    if (!open) return;
    if (!open->text.empty()) {
        setSearchText("", false);
        focusSearchField();
        return;
    }
    if (fields_.trays.tray.get()) fields_.trays.closeTray();
    closeSearch();
    // The restored selection and open thread stay: only the list is read anew.
    if (fields_.hasStarted.get()) host_.startListObservation();
    if (fields_.announce) fields_.announce("Search closed");
}

SearchScope InboxSearch::searchScope() const { return session.get() ? session.get()->scope : SearchScope::allMail(); }

std::string InboxSearch::scopeTitle(const SearchScope& scope) const {
    if (const auto title = scope.title()) return std::string(*title);
    if (const auto* space = std::get_if<SearchScope::Space>(&scope.value)) {
        if (const auto found = fields_.spaceNames.find(space->id); found != fields_.spaceNames.end()) {
            return found->second;
        }
    }
    return std::string(*SearchScope::allMail().title());
}

// The search issues give an open search its own closing line; until then a search list has none.
std::optional<ThreadListLayout::Footer> InboxSearch::searchFooter(ThreadSlice::Index) const { return std::nullopt; }

void InboxSearch::setRecentSearchStore(RecentSearches store) {
    recentSearchStore_ = std::move(store);
    recentSearches.set(recentSearchStore_.texts());
}

void InboxSearch::editRecentSearchStore(const std::function<void(RecentSearches&)>& change) {
    change(recentSearchStore_);
    recentSearches.set(recentSearchStore_.texts());
}

}  // namespace velmo
