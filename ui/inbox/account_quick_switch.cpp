/*
 * Drives a switch between accounts by repeated key presses. The first press takes a snapshot of
 * the entries ordered by recency, sets the highlight and starts a hold timer; later presses move
 * the highlight and reveal the overlay. Commit and choose end in a reset followed by a change of
 * place on the inbox, while cancel only resets. The observables carry the state of the switch, and
 * the functions that act on a running switch check isActive first.
 */
#include "ui/inbox/account_quick_switch.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <climits>
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/format/number_formatter.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {
namespace {

// Sleeps out the hold, then reveals unless the reveal was cancelled meanwhile or the switch went.
asio::awaitable<void> revealAfterHold(AccountQuickSwitch::Wait wait, Duration holdDelay,
                                      std::weak_ptr<AccountQuickSwitch> weak) {
    const bool heldOut = co_await sleptOut(std::move(wait), holdDelay);
    if (!heldOut) co_return;
    // The weak pointer keeps a pending hold from prolonging the life of the switch.
    if (const auto quickSwitch = weak.lock()) quickSwitch->reveal();
}

}  // namespace

std::string AccountQuickSwitch::Entry::spokenText(const Locale& locale) const {
    std::string text = title;
    if (detail) text += ", " + *detail;
    if (unreadCount > 0) text += ", " + NumberFormatter::integer(locale).string(unreadCount) + " unread";
    if (isCurrent) text += ", current";
    return text;
}

std::shared_ptr<AccountQuickSwitch> AccountQuickSwitch::make(Options options) {
    // The constructor dereferences both, so they are checked before it runs.
    if (!options.inbox || !options.recents) throw std::invalid_argument("a quick switch needs an inbox and recents");
    // Shared ownership is required: scheduleReveal relies on weak_from_this.
    return std::make_shared<AccountQuickSwitch>(Private{}, std::move(options));
}

AccountQuickSwitch::AccountQuickSwitch(Private, Options options)
    : isActive(false),
      isVisible(false),
      highlight(0),
      inbox_(std::move(options.inbox)),
      recents_(std::move(options.recents)),
      holdDelay_(options.holdDelay),
      main_(std::move(options.mainExecutor)),
      wait_(options.wait ? std::move(options.wait) : Wait([](Duration duration) { return sleepQuietly(duration); })) {
    recents_->attach(inbox_->onPlaceChange);
}

AccountQuickSwitch::~AccountQuickSwitch() {
    if (revealTask_) revealTask_->cancel();
}

Place AccountQuickSwitch::currentPlace() const {
    // A space view has no account in its query and so comes out as all accounts.
    const auto& accountID = inbox_->query->accountID;
    return accountID ? Place::account(*accountID) : Place::all();
}

std::vector<AccountQuickSwitch::Entry> AccountQuickSwitch::makeEntries() const {
    const auto choices = inbox_->accountChoices();
    std::vector<Place> recent;
    for (const Place& place : recents_->places()) {
        if (!std::holds_alternative<Place::Space>(place.value)) recent.push_back(place);
    }
    const Place current = currentPlace();
    // Lower ranks come first: -1 for the current place, then the position in recent, then INT_MAX
    // for places not found there. With account a shown after all accounts, the choices all, a, b
    // rank 1, -1, INT_MAX and come out as a, all, b.
    const auto rank = [&](const Place& place) {
        if (place == current) return -1;
        const auto found = std::find(recent.begin(), recent.end(), place);
        return found == recent.end() ? INT_MAX : static_cast<int>(found - recent.begin());
    };
    std::vector<std::pair<int, std::size_t>> order;  // rank, position among the choices
    order.reserve(choices.size());
    for (std::size_t index = 0; index < choices.size(); ++index) order.emplace_back(rank(choices[index].place), index);
    // The sort must be stable, because places never shown share INT_MAX and have to keep the order
    // of the choices.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<Entry> made;
    made.reserve(order.size());
    for (const auto& ranked : order) {
        const auto& choice = choices[ranked.second];
        made.push_back(Entry{choice.id, choice.place, choice.title, choice.detail, choice.unreadCount,
                             choice.place == current});
    }
    return made;
}

void AccountQuickSwitch::advance(bool forward) {
    if (inbox_->sidebar->accounts.size() < 2) return;
    if (isActive.get()) {
        const int count = static_cast<int>(entries->size());
        // Stepping back adds count - 1 rather than subtracting 1, which keeps the remainder from
        // going negative: with three entries, 0 goes to (0 + 2) % 3 = 2.
        highlight.set(forward ? (highlight.get() + 1) % count : (highlight.get() + count - 1) % count);
        reveal();
    } else {
        // Built before anything is touched, so a press that finds too few entries leaves the tray
        // open and no switch started.
        auto made = makeEntries();
        if (made.size() < 2) return;
        inbox_->trays.closeTray();
        const int count = static_cast<int>(made.size());
        // The entries and the highlight are set before isActive, so an observer of isActive finds
        // both in place.
        entries.set(std::move(made));
        // Entry 0 is the current place, so a forward press starts at 1, the place shown before it.
        highlight.set(forward ? 1 : count - 1);
        isActive.set(true);
        scheduleReveal();
    }
    if (announce) announce((*entries)[static_cast<std::size_t>(highlight.get())].spokenText(inbox_->locale));
}

void AccountQuickSwitch::scheduleReveal() {
    if (revealTask_) revealTask_->cancel();
    // The task gets copies of the wait and the delay, so it needs nothing from the switch until
    // the hold is over.
    revealTask_ = Task::spawn(main_, [wait = wait_, holdDelay = holdDelay_, weak = weak_from_this()] {
        return revealAfterHold(wait, holdDelay, weak);
    });
}

void AccountQuickSwitch::reveal() {
    if (!isActive.get()) return;
    // Ends a hold still running when a further press reveals early; if the hold itself led here,
    // its wait is already over.
    if (revealTask_) revealTask_->cancel();
    isVisible.set(true);
}

void AccountQuickSwitch::commit() {
    const int index = highlight.get();
    if (!isActive.get() || index < 0 || index >= static_cast<int>(entries->size())) return;
    // Copied out, because cancel empties the entries before show needs the place.
    const Place place = (*entries)[static_cast<std::size_t>(index)].place;
    cancel();
    show(place);
}

void AccountQuickSwitch::choose(int index) {
    // Checked before the highlight is set, so an index out of range leaves the switch as it was.
    if (!isActive.get() || index < 0 || index >= static_cast<int>(entries->size())) return;
    highlight.set(index);
    commit();
}

void AccountQuickSwitch::cancel() {
    if (revealTask_) revealTask_->cancel();
    revealTask_.reset();
    isActive.set(false);
    isVisible.set(false);
    entries.set({});
    highlight.set(0);
}

void AccountQuickSwitch::cancelIfActive() {
    if (isActive.get()) cancel();
}

std::optional<AccountQuickSwitch::Entry> AccountQuickSwitch::quickTarget() const {
    if (inbox_->sidebar->accounts.size() < 2) return std::nullopt;
    auto made = makeEntries();
    if (made.size() < 2) return std::nullopt;
    // Entry 0 is the current place, which makes entry 1 the one shown before it.
    return std::move(made[1]);
}

void AccountQuickSwitch::switchToQuickTarget() {
    if (isActive.get()) return;
    if (const auto target = quickTarget()) show(target->place);
}

// A space view counts as all accounts here, so choosing all accounts leaves it as it is.
void AccountQuickSwitch::show(const Place& place) {
    if (std::holds_alternative<Place::Account>(place.value)) {
        inbox_->showPlace(place);
    } else if (inbox_->query->accountID) {
        inbox_->showPlace(Place::all());
    }
}

}  // namespace velmo
