// Failures the action service reports after the fact: the list on the model, the failure tray's
// words, and handing failures back to the service to retry or forget.
#include <algorithm>
#include <exception>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/triage/triage_wording.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

// The only id chooseFailureOption compares with; any other one dismisses.
constexpr std::string_view kRetryOption = "retry";

// Holds the model weakly, so waiting for the next list does not keep it alive.
asio::awaitable<void> readFailures(std::shared_ptr<ThreadActions> actions, std::weak_ptr<TriageModel> weak) {
    auto stream = actions->failures();
    actions.reset();
    std::exception_ptr failure;
    try {
        for (;;) {
            auto list = co_await stream.next();
            if (!list) break;
            // The strong pointer lasts for one list and is released before the next wait. A model
            // that is gone ends the loop.
            auto model = weak.lock();
            if (!model) break;
            model->applyFailures(std::move(*list));
        }
    } catch (...) {
        // The error is kept for the check after the loop: a cancellation is passed on, and any
        // other error ends the reading quietly.
        failure = std::current_exception();
    }
    // A back end whose failures end with an error shows the last list it gave.
    if (failure && isCancellation(failure)) std::rethrow_exception(failure);
}

asio::awaitable<void> handBack(std::shared_ptr<ThreadActions> actions, std::vector<std::string> ids, bool retrying) {
    if (retrying) {
        co_await actions->retry(std::move(ids));
    } else {
        co_await actions->dismiss(std::move(ids));
    }
}

}  // namespace

// Starts at most one reader: calls made while failureTask is set do nothing. The service must be
// in place first.
void TriageModel::startFailureObservation() {
    if (!actions || failureTask) return;
    const std::weak_ptr<TriageModel> weak = weakSelf();
    failureTask = Task::spawn(inbox_.mainExecutor, [held = actions, weak] { return readFailures(held, weak); });
}

// Each list replaces the previous one whole; nothing is merged.
void TriageModel::applyFailures(std::vector<ThreadActionFailure> list) {
    // Must be read before the new list is set, or growth could not be seen below.
    const std::size_t before = failures->size();
    failures.set(std::move(list));
    // An undo notice goes as soon as one of its threads is among the failures, even if its other
    // threads succeeded.
    if (const auto& notice = undoNotice.get()) {
        const auto& threads = notice->receipt.threads;
        const bool touched = std::any_of(failures->begin(), failures->end(), [&threads](const auto& failed) {
            return std::find(threads.begin(), threads.end(), failed.thread) != threads.end();
        });
        if (touched) clearUndoNotice();
    }
    const auto& open = inbox_.tray.get();
    // With no failures left, an open failure tray would have nothing to show; other trays stay
    // open.
    if (failures->empty() && open && std::holds_alternative<InboxTray::Failure>(open->value)) {
        host_.closeTray();
    }
    // Only a longer list is announced: going from 2 to 3 is heard, while going from 3 to 2 or
    // swapping one failure for another is silent.
    if (failures->size() <= before) return;
    const auto heading = failureTitle();
    if (!heading) return;
    // The failure is not the user's doing: the sound only, never a haptic.
    inbox_.feedback->play(FeedbackMoment::failure, FeedbackInput::programmatic);
    if (inbox_.announce) inbox_.announce(*heading);
}

std::vector<std::string> TriageModel::failureIDs() const {
    std::vector<std::string> ids;
    ids.reserve(failures->size());
    for (const auto& failed : failures.get()) ids.push_back(failed.id);
    return ids;
}

// Compares by failure id, so a failure already in listedBefore does not count, even when its
// thread is among those asked about.
bool TriageModel::failedSince(const std::vector<std::string>& listedBefore, const std::vector<ThreadID>& threads) const {
    return std::any_of(failures->begin(), failures->end(), [&](const ThreadActionFailure& failed) {
        return std::find(listedBefore.begin(), listedBefore.end(), failed.id) == listedBefore.end() &&
               std::find(threads.begin(), threads.end(), failed.thread) != threads.end();
    });
}

std::optional<std::string> TriageModel::failureTitle() const {
    return TriageWording::failureTitle(failures.get(), inbox_.spaceNames);
}

std::optional<std::string> TriageModel::failureDetail() const { return TriageWording::failureDetail(failures.get()); }

std::vector<TriageOption> TriageModel::failureTrayOptions() const {
    return {{.id = std::string(kRetryOption), .title = "Try again"}, {.id = "dismiss", .title = "Dismiss"}};
}

void TriageModel::chooseFailureOption(const std::string& id) {
    if (id == kRetryOption) {
        retryFailures();
    } else {
        dismissFailures();
    }
}

void TriageModel::retryFailures() { handBackFailures(true); }

void TriageModel::dismissFailures() { handBackFailures(false); }

// The ids are gathered before the tray closes, and the task owns its copy. The list is not cleared
// here; applyFailures replaces it when the service reports a new one.
void TriageModel::handBackFailures(bool retrying) {
    if (!actions || failures->empty()) return;
    std::vector<std::string> ids;
    ids.reserve(failures->size());
    for (const auto& failed : failures.get()) ids.push_back(failed.id);
    host_.closeTray();
    Task::spawn(inbox_.mainExecutor,
                [held = actions, ids = std::move(ids), retrying] { return handBack(held, ids, retrying); });
}

}  // namespace velmo
