// Which threads triage acts on, whether it may, and how an action starts: the rows' departure is
// recorded before the service is asked, so the snapshot carrying the local change always finds it.
#include <memory>
#include <utility>
#include <variant>

#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

// Runs on the main executor; the model is held weakly, so an answer that comes after it went is
// dropped.
asio::awaitable<void> runAction(std::weak_ptr<TriageModel> weak, std::shared_ptr<ThreadActions> service,
                                ThreadAction action, std::vector<ThreadID> threads, bool acknowledges,
                                FeedbackInput input, std::vector<std::string> failuresBefore) {
    ThreadActionOutcome outcome = co_await service->perform(action, std::move(threads));
    const auto model = weak.lock();
    if (!model) co_return;
    if (auto* done = std::get_if<ThreadActionOutcome::Done>(&outcome.value)) {
        if (!acknowledges) co_return;
        // Refused before its receipt came: the failure brought the threads back and said so, so
        // there is nothing to undo.
        if (model->failedSince(failuresBefore, done->receipt.threads)) co_return;
        if (const auto moment = feedbackMoment(action)) model->play(*moment, input);
        model->showUndoNotice(done->receipt);
        co_return;
    }
    // Nothing was applied: the rows stay where they are.
    model->pendingChange.reset();
    const auto* unavailable = std::get_if<ThreadActionOutcome::Unavailable>(&outcome.value);
    if (unavailable && acknowledges) model->showActionNotice(unavailable->sentence);
}

// Archives every thread of a section's slice. Building the rows of a long slice (a store read per
// page) is work for the blocking pool, off the main executor; the action then starts on it.
asio::awaitable<void> archiveSlice(std::weak_ptr<TriageModel> weak, ThreadSlice slice) {
    auto gather = [slice = std::move(slice)] {
        std::vector<ThreadID> ids;
        ids.reserve(static_cast<std::size_t>(slice.count()));
        for (ThreadSlice::Index index = 0; index < slice.count(); ++index) ids.push_back(slice[index].id);
        return ids;
    };
    std::vector<ThreadID> ids = co_await AsyncRuntime::shared().runBlocking(std::move(gather));
    const auto model = weak.lock();
    if (!model || ids.empty()) co_return;
    model->performAction(ThreadAction::archive(), std::move(ids), true);
}

}  // namespace

bool TriageModel::showsTodoPlace() const {
    const auto& list = inbox_.todos.get();
    return list && list->place.get();
}

TriageModel::RowSet TriageModel::triageRows() const {
    // A to-do place hides the list: whatever its selection holds, nobody sees it.
    if (showsTodoPlace()) return {};
    RowSet rows = extendedRows.get();
    if (const auto row = inbox_.selectedRow.get(); row && inbox_.layout->isThreadRow(*row)) rows.insert(*row);
    return rows;
}

std::optional<ThreadSummary> TriageModel::readingTarget() const {
    if (!showsTodoPlace()) return std::nullopt;
    return inbox_.openThread.get();
}

std::vector<ThreadSummary> TriageModel::triageThreads() const {
    if (auto target = readingTarget()) return {std::move(*target)};
    return threads(triageRows());
}

std::size_t TriageModel::triageCount() const { return readingTarget() ? 1 : triageRows().size(); }

bool TriageModel::hasMultipleTargets() const { return triageRows().size() > 1; }

bool TriageModel::triageHasUnread() const {
    if (const auto target = readingTarget()) return target->isUnread;
    // Every target counts, however long the selection: a sample would mark read mail unread.
    for (const auto row : triageRows()) {
        if (const auto thread = inbox_.layout->thread(row); thread && thread->isUnread) return true;
    }
    return false;
}

bool TriageModel::isTriageRow(Row row) const { return inbox_.selectedRow.get() == row || extendedRows->contains(row); }

bool TriageModel::searchExcludesTriage() const {
    if (!host_.isSearching()) return false;
    const auto& scope = host_.searchScope().value;
    return std::holds_alternative<SearchScope::Drafts>(scope) || std::holds_alternative<SearchScope::Scheduled>(scope);
}

bool TriageModel::canTriage() const {
    if (!actions) return false;
    if (triageRows().empty() && !readingTarget()) return false;
    return !searchExcludesTriage();
}

std::optional<int> TriageModel::selectedSectionHeader() const {
    const auto row = inbox_.selectedRow.get();
    if (showsTodoPlace() || !extendedRows->empty() || !row || *row < 0 || *row >= inbox_.layout->count()) return std::nullopt;
    const auto* header = std::get_if<ThreadListLayout::Run::SectionHeader>(&inbox_.layout->run(*row).kind);
    if (!header) return std::nullopt;
    return header->section;
}

bool TriageModel::canArchive() const {
    return actions && (!triageRows().empty() || selectedSectionHeader().has_value());
}

void TriageModel::triage(const ThreadAction& action) {
    if (const auto target = readingTarget()) {
        // The to-do place lists to-dos, not the thread: nothing leaves the list.
        if (actions) performAction(action, {target->id}, true);
        return;
    }
    const RowSet rows = triageRows();
    if (rows.empty() || searchExcludesTriage()) return;
    triage(action, rows);
}

void TriageModel::triage(const ThreadAction& action, const RowSet& rows) {
    std::vector<ThreadID> ids;
    for (auto& thread : threads(rows)) ids.push_back(std::move(thread.id));
    if (!actions || ids.empty()) return;
    pendingChange = PendingListChange{PendingListChange::Departure{rows, action}, true};
    lastDeparture.reset();
    noticeAwaitingDeparture.reset();
    performAction(action, std::move(ids), true);
}

void TriageModel::performAction(const ThreadAction& action, std::vector<ThreadID> ids, bool acknowledges) {
    if (!actions) return;
    if (acknowledges) redoable.set(std::nullopt);
    const FeedbackInput input = inbox_.feedback ? inbox_.feedback->currentInput() : FeedbackInput::programmatic;
    // Never stored nor cancelled: several actions may be in flight, each answer handled as it comes.
    Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), service = actions, action, ids = std::move(ids),
                        acknowledges, input, before = failureIDs()]() mutable {
        return runAction(std::move(weak), std::move(service), std::move(action), std::move(ids), acknowledges,
                         input, std::move(before));
    });
}

void TriageModel::perform(const ThreadAction& action, std::vector<ThreadID> ids, bool quietly) {
    if (!actions || ids.empty()) return;
    performAction(action, std::move(ids), !quietly);
}

void TriageModel::archiveSection(int section) {
    const auto& laidOut = inbox_.layout->sections();
    if (section < 0 || static_cast<std::size_t>(section) >= laidOut.size()) return;
    const RowSet rows = inbox_.layout->threadRowsInSection(section);
    if (!rows.empty() && rows.size() <= kMaxDepartingRows) {
        triage(ThreadAction::archive(), rows);
        return;
    }
    // A folded section or a long one: every thread of its slice, loaded into rows or not.
    const ThreadSlice& slice = laidOut[static_cast<std::size_t>(section)].threads;
    if (!actions || slice.isEmpty()) return;
    Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), slice] { return archiveSlice(weak, slice); });
}

void TriageModel::archiveDateGroup(Row headerRow) {
    const RowSet rows = inbox_.layout->threadRowsUnderDateHeader(headerRow);
    if (rows.empty()) return;
    if (rows.size() <= kMaxDepartingRows) {
        triage(ThreadAction::archive(), rows);
        return;
    }
    // A long group, as a long section: its threads' ids are gathered on the blocking pool, since
    // building thousands of rows on the main thread stalled it. The group is one run of rows.
    if (!actions) return;
    const auto* shown = std::get_if<ThreadListLayout::Run::Threads>(&inbox_.layout->run(*rows.begin()).kind);
    if (shown == nullptr) return;
    const ThreadSlice& section = inbox_.layout->sections()[static_cast<std::size_t>(shown->section)].threads;
    const ThreadSlice group(static_cast<ThreadSlice::Index>(rows.size()), std::nullopt,
                            [section, first = shown->first](ThreadSlice::Index index) {
                                return section[first + index];
                            });
    Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), group] { return archiveSlice(weak, group); });
}

void TriageModel::markOpenedThreadRead(const ThreadSummary& opened) {
    if (!opened.isUnread || !actions) return;
    if (const auto row = inbox_.selectedRow.get()) {
        // The row stays and is only redrawn; the open thread does not move.
        if (const auto shown = inbox_.layout->thread(*row); shown && shown->id == opened.id) {
            pendingChange = PendingListChange{PendingListChange::Departure{{*row}, ThreadAction::markRead()}, false};
        }
    }
    performAction(ThreadAction::markRead(), {opened.id}, false);
}

TriageModel::RowSet TriageModel::contextRows(Row row) const {
    if (!inbox_.layout->isThreadRow(row)) return {};
    RowSet rows = triageRows();
    if (rows.contains(row)) return rows;
    return {row};
}

std::vector<ThreadSummary> TriageModel::threads(const RowSet& rows) const {
    std::vector<ThreadSummary> shown;
    for (const auto row : rows) {
        if (auto thread = inbox_.layout->thread(row)) shown.push_back(std::move(*thread));
    }
    return shown;
}

}  // namespace velmo
