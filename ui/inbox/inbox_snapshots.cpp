// The two snapshot steps in their fixed order, showing a given thread, the spoken result of a
// changed list, and what section headers and thread rows say.
#include <algorithm>
#include <set>
#include <string>

#include "platform/async/cancellation.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {

namespace {

// One account's inbox counts as plain too, since the account is not looked at. Filters are left to
// the caller, which checks them separately.
bool isPlainInboxQuery(const ThreadQuery& query) {
    return query.destination == Destination::inbox() && !query.spaceID;
}

// A missing phase counts as unsettled, the same as any phase other than Ready.
bool isSettledPhase(const std::optional<ListPhase>& phase) {
    return phase && std::holds_alternative<ListPhase::Ready>(phase->value);
}

}  // namespace

void InboxModel::applySidebarSnapshot(SidebarSnapshot snapshot) {
    // Taken before anything changes and compared again at the end, so a headline is spoken only
    // when this snapshot brought a new one. A headline that merely disappears is not announced.
    const auto before = statusHeadline(status.statusNotice());
    const SyncProgressSummary previous = sidebar->syncProgress;
    // Copies the flag before it is raised below: it stays false through the first snapshot and
    // turns true with the second.
    hasSeenSidebar = hasSidebar.get();
    // The user's local edits are laid over the snapshot, so one that was read before an edit was
    // stored can't undo it on screen.
    sidebar.set(sidebarEdits.laidOver(std::move(snapshot)));
    if (!hasSidebar.get()) hasSidebar.set(true);
    // The pane hears of the offline state and the user's own addresses before the names change.
    threadPane->isOffline.set(sidebar->showsOffline());
    // Lowercased here, so whatever is compared with these addresses has to be lowercased as well.
    std::set<std::string> addresses;
    for (const auto& account : sidebar->accounts) addresses.insert(lowercased(account.email));
    threadPane->myAddresses.set(std::move(addresses));
    refreshNames();
    // Comes after refreshNames, because the list receives a copy of the space names, and its
    // threads are looked up once accounts and names are in place.
    if (const auto& list = todos.get()) {
        list->setAccounts(sidebar->accounts);
        list->spaceNames = spaceNames;
        list->lookUpThreads();
    }
    status.noteSyncProgress(previous);
    status.updateLiveSyncCount();
    const auto after = statusHeadline(status.statusNotice());
    if (after && after != before && announce) announce(*after);
}

void InboxModel::receiveSidebarSnapshot(SidebarSnapshot snapshot, std::uint64_t reading) {
    // A snapshot from an earlier reading may predate a local edit that has since been saved, so it
    // is dropped rather than held.
    if (reading != sidebarEdits.reading()) return;
    // The first sidebar is applied at once, since there is nothing on screen to keep steady, and
    // so is every one when no frame hook is set.
    if (!afterListFrame || !hasSidebar.get()) {
        applySidebarSnapshot(std::move(snapshot));
        return;
    }
    holdForListFrame(&InboxModel::heldSidebar, std::move(snapshot), &InboxModel::applySidebarSnapshot);
}

void InboxModel::receiveListSnapshot(ThreadListSnapshot snapshot) {
    // Synced mail re-runs the open search once per commit: each answer applied at once would
    // rebuild the results and redraw the list ahead of the user's next keystroke, so between two
    // frames only the newest is applied, after the frame. A keystroke's answer drops a held one.
    const bool isRerun = search.session.get() && shownListQuery_ == snapshot.query && !triageModel.pendingChange;
    if (!afterListFrame || !isRerun) {
        // Emptying the slot also disarms a callback already scheduled: it finds nothing held and
        // returns, so an older answer can't land on top of this one.
        heldList.reset();
        applyListSnapshot(std::move(snapshot));
        return;
    }
    holdForListFrame(&InboxModel::heldList, std::move(snapshot), &InboxModel::applyListSnapshot);
}

template <class Snapshot>
void InboxModel::holdForListFrame(std::optional<Snapshot> InboxModel::*held, Snapshot snapshot,
                                  void (InboxModel::*apply)(Snapshot)) {
    // Read before the slot is overwritten. Three snapshots arriving between two frames schedule
    // one callback, which applies the third. If the slot was emptied meanwhile, a second callback
    // may be scheduled; the first to run takes the snapshot and the other finds none.
    const bool isScheduled = (this->*held).has_value();
    this->*held = std::move(snapshot);
    if (isScheduled) return;
    afterListFrame([weak = weak_from_this(), held, apply] {
        auto model = weak.lock();
        if (!model || !((*model).*held)) return;
        // The slot is emptied before the snapshot is applied, so a snapshot that arrives from then
        // on schedules a callback of its own.
        Snapshot newest = std::move(*((*model).*held));
        ((*model).*held).reset();
        ((*model).*apply)(std::move(newest));
    });
}

void InboxModel::applyListSnapshot(ThreadListSnapshot snapshot) {
    // An answer to a query the user has since left is dropped whole, before any state is touched.
    if (snapshot.query != query.get()) return;
    shownListQuery_ = snapshot.query;
    listAwaitsRestart_ = false;
    const auto before = statusHeadline(status.statusNotice());
    // Has to be read while the layout is still the old one: it asks whether threads were showing
    // when the user's action was under way or could still be undone.
    const bool wasTriaged = layout->threadCount() >= 1 && (triageModel.pendingChange || triageModel.undoNotice.get());
    sections.set(std::move(snapshot.sections));
    phase.set(snapshot.phase);
    isRetrying.set(false);
    if (search.session.get()) {
        // The new summary goes in before the search stops being pending, so whoever sees it
        // finished finds its results.
        search.session.edit(
            [&](std::optional<SearchSession>& session) { session->summary = std::move(snapshot.search); });
        search.session.edit([](std::optional<SearchSession>& session) { session->isPending = false; });
    }
    rebuildLayout();
    search.restoreSearchReturn();

    // Opening the thread the start asked for, counting thread rows from 0.
    if (const auto wanted = opensThreadAt.get()) {
        const auto& runs = layout->runs();
        const auto firstThreads = std::find_if(runs.begin(), runs.end(), [](const ThreadListLayout::Run& run) {
            return std::holds_alternative<ThreadListLayout::Run::Threads>(run.kind);
        });
        // Without a run of threads the wish stays set and the next snapshot tries again.
        if (firstThreads != runs.end()) {
            Row row = firstThreads->start;
            opensThreadAt.set(std::nullopt);
            // Moves from one selectable row to the next and counts down only on rows that hold a
            // thread. With threads at rows 1, 2 and 4, a wish of 2 goes from row 1 to 2 and then
            // to 4, even if row 3 is selectable. A list that is too short ends the walk at the
            // last row reached.
            for (int n = *wanted; n > 0;) {
                const auto next = layout->selectableRow(row, true);
                if (!next || *next == row) break;
                row = *next;
                if (layout->thread(row)) --n;
            }
            selectedRow.set(row);
            openThread.set(layout->thread(row));
        }
    }

    // The wish is cleared here only if the thread was shown right away; a lookup that finishes
    // later clears it itself.
    if (const auto waiting = pendingReveal.get(); waiting && reveal(*waiting)) pendingReveal.set(std::nullopt);

    // The empty-inbox moment: the user's own action just emptied the plain inbox.
    const bool holdsThreads = layout->threadCount() > 0;
    const bool plainInbox = !search.session.get() && isPlainInboxQuery(query.get());
    if (wasTriaged && !holdsThreads && plainInbox && !query->filters.isActive()) {
        if (feedback) feedback->play(FeedbackMoment::inboxEmpty);
        hasEmptiedInbox.set(true);
        // A count rather than a flag, so emptying the inbox a second time is still seen as a
        // change.
        emptyInboxMoment.set(emptyInboxMoment.get() + 1);
    } else if (hasEmptiedInbox.get() && holdsThreads && plainInbox) {
        hasEmptiedInbox.set(false);
    }

    announceListResult();
    const auto after = statusHeadline(status.statusNotice());
    if (after && after != before && announce) announce(*after);
}

bool InboxModel::reveal(const ThreadID& thread) {
    // An earlier lookup is ended first, even if this call finds the thread at once, so that it
    // can't move the selection afterwards.
    endRevealLookup();
    const auto& all = sections.get();
    bool asksElsewhere = false;
    for (std::size_t s = 0; s < all.size(); ++s) {
        // A source that can look a thread up is asked that way, never row by row here.
        if (all[s].threads.findsLater()) {
            asksElsewhere = true;
            continue;
        }
        if (const auto index = all[s].threads.indexOf(thread)) return showRevealed(static_cast<int>(s), *index);
    }
    if (asksElsewhere) {
        const std::weak_ptr<InboxModel> weak = weak_from_this();
        // Taken after endRevealLookup has raised the number, so it stands for this lookup alone.
        const std::uint64_t turn = revealTurn_;
        revealLookup_ = Task::spawn(main_, [weak, searched = all, thread, turn] {
            return revealWhenFound(weak, searched, thread, turn);
        });
    }
    return false;
}

void InboxModel::endRevealLookup() {
    if (revealLookup_) revealLookup_->cancel();
    revealLookup_.reset();
    // Cancelling may come too late for a lookup that already has its answer; the raised number
    // makes it drop that answer.
    ++revealTurn_;
}

asio::awaitable<void> InboxModel::revealWhenFound(std::weak_ptr<InboxModel> weak, std::vector<ThreadSection> searched,
                                                  ThreadID thread, std::uint64_t turn) {
    for (std::size_t s = 0; s < searched.size(); ++s) {
        if (!searched[s].threads.findsLater()) continue;
        std::optional<ThreadSlice::Index> index;
        try {
            index = co_await searched[s].threads.find(thread);
        } catch (const std::exception& error) {
            // Cancellation must reach the task that runs this coroutine, so it is not treated as a
            // failed lookup.
            if (isCancellation(error)) throw;
            // A lookup that failed leaves the thread pending, as one not there yet.
            co_return;
        }
        if (!index) continue;
        const auto model = weak.lock();
        // The model is locked only after the wait, so a slow lookup doesn't keep it alive. The
        // turn also guards the section number: a list applied while the thread is pending calls
        // reveal again, which raises the turn and discards positions found in the old sections.
        if (!model || model->revealTurn_ != turn || model->pendingReveal.get() != thread) co_return;
        model->revealLookup_.reset();
        if (model->showRevealed(static_cast<int>(s), *index)) model->pendingReveal.set(std::nullopt);
        co_return;
    }
}

bool InboxModel::showRevealed(int section, ThreadSlice::Index index) {
    const auto& id = sections->at(static_cast<std::size_t>(section)).id;
    // The rows of a folded section are missing from the layout, so it is unfolded and the layout
    // rebuilt before the row is asked for.
    if (layout->isCollapsible() && collapsed->contains(id)) {
        collapsed.edit([&](auto& folded) { folded.erase(id); });
        rebuildLayout();
    }
    const auto row = layout->rowOfThread(index, section);
    if (!row) return false;
    keyboardRegion.set(KeyboardRegion::list);
    selectedRow.set(*row);
    openThread.set(layout->thread(*row));
    return true;
}

void InboxModel::announceListResult() {
    const auto& said = announcedQuery.get();
    const auto& now = query.get();
    // True when nothing but the destination differs. Such a move is not announced with a count
    // here.
    const bool onlyDestination = said && said->filters == now.filters && said->spaceID == now.spaceID &&
                                 said->accountID == now.accountID && said->search == now.search;
    // The first list is silent because no query has been recorded yet, and so is a list read again
    // for the same query, such as after a sync.
    if (said && *said != now && isSettledPhase(phase.get()) && !onlyDestination && announce) {
        const Content shown = content();
        const auto* empty = std::get_if<Content::Empty>(&shown.value);
        if (empty && empty->detail) {
            announce(empty->title);
        } else {
            const auto phrase = countPhrase(layout->threadCount(), search.session.get() ? "result" : "thread");
            announce(said->accountID == now.accountID ? phrase : currentAccountTitle() + ", " + phrase);
        }
    }
    // Recorded whether or not anything was said, so further answers to this query stay silent.
    announcedQuery.set(now);
}

std::string InboxModel::currentAccountTitle() const {
    const auto account = currentAccount();
    if (!account) return "All accounts";
    return account->shortName && !account->shortName->empty() ? *account->shortName : account->email;
}

InboxModel::Header InboxModel::header(int section) const {
    const auto& s = layout->sections().at(static_cast<std::size_t>(section));
    const bool searching = search.session.get().has_value();
    // A results section is titled by the scope in force instead of its own title.
    const bool isResults = std::holds_alternative<ThreadSection::ID::Results>(s.id.value);
    return Header{
        s.id,
        isResults ? search.scopeTitle(search.searchScope()) : s.title,
        s.threads.count(),
        searching ? std::nullopt : search.filterSummary(),
        layout->isCollapsible(),
        layout->collapsed().contains(s.id),
        foldTurn && foldTurn->section == s.id && foldTurn->version == layoutVersion.get(),
        section == 0 ? status.stackStatus() : std::nullopt,
        query.get(),
    };
}

std::optional<ThreadRowPresentation> InboxModel::rowPresentation(Row row) const {
    if (row < 0 || row >= layout->count()) return std::nullopt;
    const auto thread = layout->thread(row);
    if (!thread) return std::nullopt;
    // Account labels help only where mail of several accounts can mix. With two accounts, an open
    // space shows none, but a search does, unless one account is chosen.
    const bool mixesAccounts =
        (search.session.get() || !query->spaceID) && !query->accountID && sidebar->accounts.size() >= 2;
    return makeRowPresentation(*thread, mixesAccounts ? accountLabels : Names{});
}

ThreadRowPresentation InboxModel::makeRowPresentation(const ThreadSummary& thread, const Names& labels) const {
    std::optional<std::string> currentSpace = query->spaceID;
    std::vector<std::string> terms;
    if (const auto& session = search.session.get()) {
        const auto* space = std::get_if<SearchScope::Space>(&session->scope.value);
        // During a search the scope decides which space counts as current, not the query; a scope
        // such as Sent leaves none.
        currentSpace = space ? std::optional<std::string>(space->id) : std::nullopt;
        if (session->summary) terms = session->summary->terms;
    }
    return ThreadRowPresentation(thread, spaceNames, time.get(), currentSpace, labels, terms);
}

std::optional<std::string> InboxModel::accountLabel(const std::string& accountID) const {
    if (sidebar->accounts.size() < 2) return std::nullopt;
    const auto label = accountLabels.find(accountID);
    // An account without a label gives no text, the same as when there are fewer than two
    // accounts.
    if (label == accountLabels.end()) return std::nullopt;
    return label->second;
}

}  // namespace velmo
