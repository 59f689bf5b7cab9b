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

// A space, an account or an active filter is enough to make this false. An open search is not
// looked at, so offersAllMail checks the session itself.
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
    // Reached only for a value that no case names.
    return "";
}

bool InboxModel::layoutHoldsThreads() const { return layout->threadCount() > 0; }

// The order of the checks decides which state wins. Search comes before the phase, and a first
// sync or a failure comes before the rows, so rows still in the layout do not hide a failed list.
InboxModel::Content InboxModel::content() const {
    if (const auto& open = search.session.get()) {
        if (query->search && search.isSearchBlank()) return Content::searchPrompt();
        // Rows already found stay on screen while a search is running; waiting shows only when
        // there are none.
        if (!layoutHoldsThreads() && open->isPending) return Content::waiting();
    } else if (search.searchReturn.get() && !layoutHoldsThreads()) {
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

// The first reason that fits gives the text: search, filters, mail outside the inbox, and then the
// place itself.
InboxModel::EmptyTexts InboxModel::emptyContent() const {
    if (search.session.get()) return search.searchEmptyMessage();
    if (query->filters.isActive()) return {"Nothing matches these filters."};
    if (offersAllMail()) return inboxEmptyContent();

    std::optional<std::string> name;
    std::string_view placeWord;
    if (const auto account = currentAccount()) {
        name = account->title();
        placeWord = "account";
    } else if (query->spaceID) {
        // A space without a known name leaves name empty, so the texts below go without it.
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
    const auto& today = day.get();
    // The remainder of a negative number can be negative, so 4 is added and the remainder taken
    // again: day -1 gives -1, then 3. The 4 is the number of titles and has to change with it.
    // Without a day, the first title is used.
    const auto index = today ? static_cast<std::size_t>(((*today % 4) + 4) % 4) : 0;
    return std::string(kTitlesOfTheDay[index]);
}

// titleOfTheDay reads this stored day and not the clock, so the title moves on only after this has
// run.
void InboxModel::refreshDay() { day.set(calendar.dayOfEra(clock())); }

bool InboxModel::offersAllMail() const {
    return !search.session.get() && isPlainInbox(query.get()) && sidebar->inboxCount() == 0 &&
           sidebar->allMailCount > 0 && !hasEmptiedInbox.get();
}

InboxModel::EmptyTexts InboxModel::inboxEmptyContent() const {
    const auto count = sidebar->allMailCount;
    // One thread gives "is" and other counts "are". offersAllMail requires a count above zero, so
    // emptyContent does not bring 0 here.
    return {"Your inbox is empty.",
            countPhrase(count, "thread") + (count == 1 ? " is" : " are") + " in All mail."};
}

// Uses the same condition as the text from inboxEmptyContent, so button and text go together.
// Choosing labels comes first when a handler for it is set.
std::optional<InboxModel::EmptyStateAction> InboxModel::emptyStateAction() const {
    if (!offersAllMail()) return std::nullopt;
    return onChooseInboxLabels ? EmptyStateAction::chooseInboxLabels : EmptyStateAction::showAllMail;
}

void InboxModel::performEmptyStateAction(EmptyStateAction action) {
    switch (action) {
        // The trailing space ends the in:all term, so what is typed next is a separate word.
        case EmptyStateAction::showAllMail: search.openSearch("in:all "); break;
        case EmptyStateAction::chooseInboxLabels:
            if (onChooseInboxLabels) onChooseInboxLabels();
            break;
    }
}

// Waits for the sidebar and a ready list, because accounts that have not been read yet look just
// like none.
bool InboxModel::offersAddAccount() const {
    return onAddAccount && sidebar->accounts.empty() && hasSidebar.get() &&
           phase.get() && std::holds_alternative<ListPhase::Ready>(phase.get()->value) && !layoutHoldsThreads();
}

// The stamp gives way whenever the empty list has an offer to make, be it adding an account or
// showing All mail.
bool InboxModel::showsEmptyInboxStamp() const {
    return std::holds_alternative<Content::Empty>(content().value) && !search.session.get() &&
           !query->filters.isActive() && query->destination == Destination::inbox() && !query->spaceID &&
           !currentAccount() && !offersAddAccount() && !offersAllMail();
}

}  // namespace velmo
