/*
 * Turns requests for attachments into fetches and records their course for the chips. A download
 * first runs startDownload, which without waiting gives either an answer or a fetch to wait for,
 * new or already running. runFetch does the work in its own task: it puts the path in a cell
 * shared with the waiters, records the outcome, then takes its entry out of `running_`. Changes to
 * `transfers_` go through setTransfer, which notifies observers when the value really differs.
 */
#include "ui/reading/attachment_transfers.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {

namespace {

// Holds its own copies: the running fetch it came from leaves the table as the fetch ends, which
// may be before this waiter resumes.
asio::awaitable<std::optional<std::filesystem::path>> fetchedFile(
    Task task, std::shared_ptr<std::optional<std::filesystem::path>> result) {
    // The fetch keeps every failure in its transfer; its task itself is never cancelled.
    co_await task.join();
    // runFetch fills the cell before its task ends, so after the join it is final; it is still
    // empty when the fetch failed or was cancelled.
    co_return *result;
}

}  // namespace

// Not a coroutine itself, so the members are copied during the call. An asio awaitable starts
// running only when awaited, and by then this RunningFetch may be gone.
asio::awaitable<std::optional<std::filesystem::path>> AttachmentTransfers::RunningFetch::value() const {
    return fetchedFile(task_, result_);
}

std::shared_ptr<AttachmentTransfers> AttachmentTransfers::make(std::shared_ptr<InboxSource> source,
                                                               asio::any_io_executor mainExecutor) {
    // make_shared cannot reach the private constructor. The model has to be owned by a shared_ptr
    // before a fetch or retry starts, because weak_from_this gives an empty pointer otherwise.
    return std::shared_ptr<AttachmentTransfers>(new AttachmentTransfers(std::move(source), std::move(mainExecutor)));
}

AttachmentTransfers::AttachmentTransfers(std::shared_ptr<InboxSource> source, asio::any_io_executor mainExecutor)
    : source_(std::move(source)), mainExecutor_(std::move(mainExecutor)) {}

void AttachmentTransfers::setFocused(std::optional<std::string> key) {
    if (focused_ == key) return;
    focused_ = std::move(key);
    changes_.notify();
}

void AttachmentTransfers::setPreview(std::optional<AttachmentPreview> preview) {
    if (preview_ == preview) return;
    preview_ = std::move(preview);
    changes_.notify();
}

AttachmentChipState AttachmentTransfers::state(const AttachmentSummary& attachment) const {
    const auto found = transfers_.find(attachment.id());
    if (found == transfers_.end()) {
        return attachment.isDownloaded ? AttachmentChipState::downloaded() : AttachmentChipState::remote();
    }
    // A failure outranks the summary: the chip shows it even when `isDownloaded` is true.
    const Transfer::Failed* failed = std::get_if<Transfer::Failed>(&found->second.value);
    if (failed) return {AttachmentChipState::Failed{failed->failure}};
    if (const auto* downloading = std::get_if<Transfer::Downloading>(&found->second.value)) {
        return AttachmentChipState::downloading(downloading->progress);
    }
    return AttachmentChipState::downloaded();
}

asio::awaitable<std::optional<std::filesystem::path>> AttachmentTransfers::download(AttachmentSummary attachment,
                                                                                    ThreadID thread) {
    // Nothing of the model is touched after the wait: the pane may be gone when the fetch ends.
    Start start = startDownload(std::move(attachment), std::move(thread));
    // This alternative may itself be empty, which is the offline refusal; it is returned as it is,
    // without a wait.
    if (auto* file = std::get_if<std::optional<std::filesystem::path>>(&start)) co_return std::move(*file);
    const RunningFetch fetch = std::get<RunningFetch>(std::move(start));
    std::optional<std::filesystem::path> file = co_await fetch.value();
    co_return file;
}

// The order of the checks matters: a file already fetched, then a fetch in flight, then the
// offline refusal. Being offline therefore neither hides a file that is here nor fails a fetch
// that has started.
AttachmentTransfers::Start AttachmentTransfers::startDownload(AttachmentSummary attachment, ThreadID thread) {
    const std::string key = attachment.id();
    if (const auto found = transfers_.find(key); found != transfers_.end()) {
        if (const auto* ready = std::get_if<Transfer::Ready>(&found->second.value)) {
            std::error_code error;
            // The file may have been deleted since it was fetched; then the code falls through and
            // fetches it again. The error_code form answers false where the other would throw.
            if (std::filesystem::exists(ready->url, error)) return ready->url;
        }
    }
    if (const auto found = running_.find(key); found != running_.end()) return found->second;
    // An attachment the summary calls downloaded still goes to the source when offline.
    if (isOffline() && !attachment.isDownloaded) {
        setTransfer(key, Transfer{Transfer::Failed{AttachmentFailure(AttachmentFailure::Case::offline)}});
        return std::nullopt;
    }
    // Set before the fetch is spawned, so this 0 cannot overwrite anything the fetch reports.
    setTransfer(key, Transfer{Transfer::Downloading{0}});
    RunningFetch fetch = startFetch(std::move(attachment), std::move(thread));
    running_.insert_or_assign(key, fetch);
    return fetch;
}

AttachmentTransfers::RunningFetch AttachmentTransfers::startFetch(AttachmentSummary attachment, ThreadID thread) {
    auto result = std::make_shared<std::optional<std::filesystem::path>>();
    // The model is captured weakly, so a long fetch does not keep it alive, while the source is
    // held strongly and lasts until the fetch ends.
    auto body = [model = weak_from_this(), source = source_, executor = mainExecutor_, attachment = std::move(attachment),
                 thread = std::move(thread), result] {
        // runFetch is static and takes its arguments by value, so the coroutine owns copies and
        // needs neither this lambda nor the model while it is suspended.
        return runFetch(model, source, executor, attachment, thread, result);
    };
    return RunningFetch(Task::spawn(mainExecutor_, std::move(body)), result);
}

asio::awaitable<void> AttachmentTransfers::runFetch(std::weak_ptr<AttachmentTransfers> model,
                                                    std::shared_ptr<InboxSource> source,
                                                    asio::any_io_executor mainExecutor, AttachmentSummary attachment,
                                                    ThreadID thread,
                                                    std::shared_ptr<std::optional<std::filesystem::path>> result) {
    // Taken now, because `attachment` is moved into the source call below.
    const std::string key = attachment.id();
    // The source may report from any thread; each report is applied on the main thread.
    auto progress = [model, mainExecutor, key](double fraction) {
        // post never runs the handler inside the call, so a report may be applied after the
        // outcome is recorded; applyProgress then finds no Downloading state and drops it.
        asio::post(mainExecutor, [model, key, fraction] {
            if (auto transfers = model.lock()) transfers->applyProgress(key, fraction);
        });
    };
    std::optional<Transfer> outcome;
    try {
        std::filesystem::path file = co_await source->attachmentFile(std::move(attachment), std::move(thread),
                                                                     std::move(progress));
        *result = file;
        // The cell was filled first and does not depend on the model, so a waiting download gets
        // its file even if the model is gone.
        outcome = Transfer{Transfer::Ready{std::move(file)}};
    } catch (const AttachmentFailure& failure) {
        // The source's own failure keeps its case for the chip; other exceptions, cancellation
        // aside, become the general `failed`.
        outcome = Transfer{Transfer::Failed{failure}};
    } catch (...) {
        // A cancelled fetch is no failure: the chip falls back to what the summary says.
        if (!isCancellation(std::current_exception())) {
            outcome = Transfer{Transfer::Failed{AttachmentFailure(AttachmentFailure::Case::failed)}};
        }
    }
    const auto transfers = model.lock();
    if (!transfers) co_return;
    // After a cancellation `outcome` is empty, which removes the transfer.
    transfers->setTransfer(key, std::move(outcome));
    // Removed here rather than by the download that started it: a caller cancelled while it
    // waited would otherwise leave a finished fetch that later downloads join.
    if (const auto found = transfers->running_.find(key); found != transfers->running_.end() &&
                                                          found->second.result_ == result) {
        // Comparing the address of the result cell identifies this very fetch: an entry with
        // another cell belongs to a different fetch of the same key and stays.
        transfers->running_.erase(found);
    }
}

void AttachmentTransfers::retry(const AttachmentSummary& attachment, const ThreadID& thread) {
    if (!std::holds_alternative<AttachmentChipState::Failed>(state(attachment).value)) return;
    // Clears the failure at once rather than in the task. A second retry made before the task runs
    // no longer finds Failed and returns, so two quick clicks start one retry.
    setTransfer(attachment.id(), std::nullopt);
    auto body = [model = weak_from_this(), attachment, thread] { return runRetry(model, attachment, thread); };
    Task::spawn(mainExecutor_, std::move(body));
}

asio::awaitable<void> AttachmentTransfers::runRetry(std::weak_ptr<AttachmentTransfers> model,
                                                    AttachmentSummary attachment, ThreadID thread) {
    // Lives outside the block so that the lock on the model is released before the wait; otherwise
    // the retry would keep the model alive for as long as the fetch runs.
    std::optional<RunningFetch> fetch;
    {
        const auto transfers = model.lock();
        if (!transfers) co_return;
        Start start = transfers->startDownload(std::move(attachment), std::move(thread));
        // When startDownload answers at once, with a file or an offline refusal, there is nothing
        // to wait for.
        if (auto* running = std::get_if<RunningFetch>(&start)) fetch = std::move(*running);
    }
    // The answer is dropped: it shows in the chip.
    if (fetch) co_await fetch->value();
}

void AttachmentTransfers::applyProgress(const std::string& key, double progress) {
    const auto found = transfers_.find(key);
    if (found == transfers_.end()) return;
    const auto* downloading = std::get_if<Transfer::Downloading>(&found->second.value);
    // Reports come late and out of order: the shown progress only moves up, and never past 1.
    if (!downloading || !(progress > downloading->progress)) return;
    // With 0.4 shown, a report of 0.3 is dropped and one of 1.2 shows as 1. A second 1.2 passes
    // the check above but is clamped to the same 1, so setTransfer notifies nobody. A NaN fails
    // the comparison and is dropped.
    setTransfer(key, Transfer{Transfer::Downloading{std::min(progress, 1.0)}});
}

// A message is never in both sets: starting a save clears the saved mark of an earlier one, and
// ending it clears the saving mark. After a failed batch it is in neither.
void AttachmentTransfers::markSaving(const std::string& messageID, bool saving, bool succeeded) {
    bool changed = false;
    if (saving) {
        // `|=` does not short-circuit, so both sets are updated whatever the first answer is, and
        // observers hear once about the pair.
        changed |= savingMessages_.insert(messageID).second;
        changed |= savedMessages_.erase(messageID) > 0;
    } else {
        changed |= savingMessages_.erase(messageID) > 0;
        if (succeeded) changed |= savedMessages_.insert(messageID).second;
    }
    if (changed) changes_.notify();
}

// Leaves `running_` alone: a fetch in flight goes on, and its outcome replaces the forced state
// when it ends.
void AttachmentTransfers::setState(const AttachmentChipState& state, const AttachmentSummary& attachment) {
    if (const auto* downloading = std::get_if<AttachmentChipState::Downloading>(&state.value)) {
        setTransfer(attachment.id(), Transfer{Transfer::Downloading{downloading->progress}});
    } else if (const auto* failed = std::get_if<AttachmentChipState::Failed>(&state.value)) {
        setTransfer(attachment.id(), Transfer{Transfer::Failed{failed->failure}});
    } else {
        setTransfer(attachment.id(), std::nullopt);
    }
}

void AttachmentTransfers::setTransfer(const std::string& key, std::optional<Transfer> transfer) {
    const auto found = transfers_.find(key);
    if (!transfer) {
        // Removing what is not there changes nothing, so nobody is notified.
        if (found == transfers_.end()) return;
        transfers_.erase(found);
    } else if (found == transfers_.end()) {
        transfers_.emplace(key, std::move(*transfer));
    } else {
        // Equality covers the kind of state and its content, so a different progress, failure or
        // path counts as a change.
        if (found->second == *transfer) return;
        found->second = std::move(*transfer);
    }
    changes_.notify();
}

}  // namespace velmo
