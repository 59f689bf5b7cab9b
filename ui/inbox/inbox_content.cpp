// What the thread list column shows: rows or one full-size state, and the words of an empty list
// for the place the user is looking at.
#include <array>
#include <utility>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// The empty inbox's titles, one per day in turn.
constexpr std::array<std::string_view, 4> kTitlesOfTheDay{
    "All read. The day is yours.",
    "Nothing waiting.",
    "Quiet in here.",
    "You\u2019re all caught up.",
};

bool isPlainInbox(const ThreadQuery& query) {
    return query.destination == Destination::inbox() && !query.spaceID && !query.accountID &&
           !query.filters.isActive();
}

}  // namespace

std::string_view title(InboxModel::EmptyStateAction action) noexcept {
    switch (action) {
        case InboxModel::EmptyStateAction::showAllMail: return "Show All mail";
        case InboxModel::EmptyStateAction::chooseInboxLabels: return "Choose inbox labels";
    }
    return "";
}

bool InboxModel::layoutHoldsThreads() const { return layout->threadCount() > 0; }

InboxModel::Content InboxModel::content() const {
    if (const auto& open = search.get()) {
        if (query->search && isSearchBlank()) return Content::searchPrompt();
        if (!layoutHoldsThreads() && open->isPending) return Content::waiting();
    } else if (searchReturn && !layoutHoldsThreads()) {
        // The origin's rows are on their way back; no empty text flashes meanwhile.
        return Content::waiting();
    }
    const auto& current = phase.get();
    if (!current) return Content::waiting();
    if (std::holds_alternative<ListPhase::FirstSync>(current->value)) return Content::firstSync();
    if (std::holds_alternative<ListPhase::Failed>(current->value)) return Content::failed();
    if (layoutHoldsThreads()) return Content::threads();
    auto texts = emptyContent();
    return Content::empty(std::move(texts.title), std::move(texts.detail));
}

InboxModel::EmptyTexts InboxModel::emptyContent() const {
    if (search.get()) return searchEmptyMessage();
    if (query->filters.isActive()) return {"Nothing matches these filters."};
    if (offersAllMail()) return inboxEmptyContent();

    std::optional<std::string> name;
    std::string_view placeWord;
    if (const auto account = currentAccount()) {
        name = account->title();
        placeWord = "account";
    } else if (query->spaceID) {
        if (const auto found = spaceNames.find(*query->spaceID); found != spaceNames.end()) name = found->second;
        placeWord = "space";
    }

    const auto& destination = query->destination.value;
    if (std::holds_alternative<Destination::Later>(destination)) return {"Nothing set aside for later."};
    if (const auto* stack = std::get_if<Destination::OneStack>(&destination)) {
        std::string text = "Nothing in " + std::string(title(stack->stack));
        if (name) text += " for " + *name;
        return {text + "."};
    }
    if (name) {
        return {"Nothing waiting in " + *name + ".", "Mail for this " + std::string(placeWord) + " will land here."};
    }
    return {titleOfTheDay(), "New mail will land here."};
}

std::string InboxModel::titleOfTheDay() const {
    const auto day = calendar.dayOfEra(clock());
    const auto index = day ? static_cast<std::size_t>(((*day % 4) + 4) % 4) : 0;
    return std::string(kTitlesOfTheDay[index]);
}

bool InboxModel::offersAllMail() const {
    return !search.get() && isPlainInbox(query.get()) && sidebar->inboxCount() == 0 && sidebar->allMailCount > 0 &&
           !hasEmptiedInbox.get();
}

InboxModel::EmptyTexts InboxModel::inboxEmptyContent() const {
    const auto count = sidebar->allMailCount;
    return {"Your inbox is empty.",
            countPhrase(count, "thread") + (count == 1 ? " is" : " are") + " in All mail."};
}

std::optional<InboxModel::EmptyStateAction> InboxModel::emptyStateAction() const {
    if (!offersAllMail()) return std::nullopt;
    return onChooseInboxLabels ? EmptyStateAction::chooseInboxLabels : EmptyStateAction::showAllMail;
}

void InboxModel::performEmptyStateAction(EmptyStateAction action) {
    switch (action) {
        case EmptyStateAction::showAllMail: openSearch("in:all "); break;
        case EmptyStateAction::chooseInboxLabels:
            if (onChooseInboxLabels) onChooseInboxLabels();
            break;
    }
}

bool InboxModel::offersAddAccount() const {
    return onAddAccount && sidebar->accounts.empty() && hasSidebar.get() &&
           phase.get() && std::holds_alternative<ListPhase::Ready>(phase.get()->value) && !layoutHoldsThreads();
}

bool InboxModel::showsEmptyInboxStamp() const {
    return std::holds_alternative<Content::Empty>(content().value) && !search.get() && !query->filters.isActive() &&
           query->destination == Destination::inbox() && !query->spaceID && !currentAccount() &&
           !offersAddAccount() && !offersAllMail();
}

// --- The search, as far as the list's states need it ---

std::optional<ResolvedSearch> InboxModel::resolvedSearch() const {
    const auto& searching = query->search;
    if (!searching) return std::nullopt;
    std::vector<SearchSpace> spaces;
    spaces.reserve(sidebar->spaces.size());
    for (const auto& space : sidebar->spaces) spaces.push_back({space.id, space.name});
    return ResolvedSearch(searching->text, searching->scope, spaces);
}

bool InboxModel::isSearchBlank() const {
    auto resolved = resolvedSearch();
    if (!resolved) return false;
    // Place names count through `namesScope`, so a place that names nothing is not blank either.
    resolved->query.spaces.clear();
    return resolved->query.isEmpty() && !resolved->namesScope;
}

// The search issues word the empty search by what it looked for and where; until then one
// general line stands for every case.
InboxModel::EmptyTexts InboxModel::searchEmptyMessage() const { return {"Nothing matches."}; }

// The search issues add the sender lookup and the provider's rules; this opens the session, keeps
// the list to come back to and puts the text into the query.
void InboxModel::openSearch(std::optional<std::string> text, std::optional<SearchScope> scope) {
    if (trays.tray.get()) trays.tray.set(std::nullopt);
    pendingReveal.set(std::nullopt);
    closeTodos();
    isReadingExpanded.set(false);

    const bool opened = !search.get();
    SearchSession session;
    if (const auto& open = search.get()) {
        session = *open;
        if (scope) session.scope = *scope;
        if (text) session.text = *text;
        session.recentHighlight.reset();
        session.keyboardInField = true;
        ++session.focusRequests;
    } else {
        SearchSession::Origin origin;
        origin.query = query.get();
        origin.collapsed = collapsed.get();
        origin.selectedRow = selectedRow.get();
        if (const auto thread = selectedRowThread()) origin.selectedThread = thread->id;
        if (const auto row = selectedRow.get(); row && *row >= 0 && *row < layout->count()) {
            if (const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&layout->run(*row).kind)) {
                origin.selectedHeader = layout->sections()[static_cast<std::size_t>(header->section)].id;
            }
        }
        for (const auto row : triageModel.extendedRows.get()) {
            if (row < 0 || row >= layout->count()) continue;
            if (const auto thread = layout->thread(row)) origin.extendedThreads.push_back(thread->id);
        }
        origin.openThread = openThread.get();
        origin.scrollOffset = listScrollOffset;
        session.text = text.value_or("");
        session.scope = scope ? *scope : query->spaceID ? SearchScope::space(*query->spaceID) : SearchScope::allMail();
        session.origin = origin;
        searchReturn = std::move(origin);
        recentSearches.set(recentSearchStore_.texts());
        ThreadQuery cleared = query.get();
        cleared.filters = {};
        query.set(std::move(cleared));
        sections.set({});
        rebuildLayout();
    }

    storeSearch(std::move(session));
    if (opened && announce) announce("Search");
}

void InboxModel::storeSearch(SearchSession session) {
    ThreadSearch wanted{std::string(trimWhitespaceAndNewlines(session.text)), session.scope};
    const bool changes = query->search != wanted;
    if (changes) session.summary.reset();
    search.set(session);
    if (!changes) return;
    ThreadQuery searching = query.get();
    searching.search = std::move(wanted);
    query.set(std::move(searching));
    if (isSearchBlank()) {
        sections.set({});
        rebuildLayout();
    } else {
        session.isPending = true;
        search.set(std::move(session));
        queryDidChange();
    }
}

// The search issues add the sender lookup of the new text.
void InboxModel::setSearchText(std::string text, bool force) {
    if (!search.get()) return;
    SearchSession session = *search.get();
    if (session.text == text && !force) return;
    session.text = std::move(text);
    session.recentHighlight.reset();
    storeSearch(std::move(session));
}

void InboxModel::focusSearchField() {
    if (!search.get()) return;
    search.edit([](std::optional<SearchSession>& session) {
        session->keyboardInField = true;
        ++session->focusRequests;
    });
}

}  // namespace velmo
