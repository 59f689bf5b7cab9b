/*
 * Keeps the state of the one thread being read. open() clears what belonged to the previous thread
 * and follows the source's stream of details; apply() turns each detail into messages, and
 * refreshItems() folds those into the rows to show. The stream and the two delays run as tasks on
 * the main executor that hold the model weakly and check a shared cancelled flag, so a late result
 * has no effect. The first detail fixes which open documents must render before onShown is called,
 * once for each opened thread. Toolbar actions are tried in a fixed order and end in a hint when
 * nobody takes them.
 */
#include "ui/reading/thread_pane_model.hpp"

#include <algorithm>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <utility>

#include "ui/reading/quick_reply_rule.hpp"

namespace velmo {
namespace {

bool isLoading(const ThreadMessage& message) { return message.summary.bodyState == MessageBodyState::loading; }

// Parameters are taken by value because the coroutine's frame must own them after the spawning
// closure has returned.
asio::awaitable<void> followDetail(std::weak_ptr<ThreadPaneModel> weak, InboxStream<ThreadDetail> stream,
                                   std::shared_ptr<bool> cancelled) {
    while (auto detail = co_await stream.next()) {
        if (*cancelled) co_return;
        // Locked anew for each detail and released before the next wait, so an idle stream does
        // not keep the model alive.
        auto model = weak.lock();
        if (!model) co_return;
        model->apply(*detail);
    }
}

asio::awaitable<void> paneWaitThen(ThreadPaneModel::Wait wait, Duration duration, std::function<void()> then) {
    // A cancelled wait ends quietly; the flag inside `then` keeps it without effect.
    (void)co_await sleptOut(std::move(wait), duration);
    then();
}

// Holds the source itself rather than the model, so a retry runs on when the pane is closed.
asio::awaitable<void> loadQuietly(std::shared_ptr<InboxSource> source, std::string id, ThreadID thread) {
    try {
        co_await source->retryBody(std::move(id), std::move(thread));
    } catch (...) {
        // The outcome reaches the pane through later details.
    }
}

asio::awaitable<void> performWith(std::shared_ptr<ThreadPaneActionPerforming> performer, ThreadPaneAction action,
                                  ThreadID thread, std::optional<std::string> messageID) {
    co_await performer->perform(action, std::move(thread), std::move(messageID));
}

}  // namespace

std::shared_ptr<ThreadPaneModel> ThreadPaneModel::make(std::shared_ptr<InboxSource> source,
                                                       std::shared_ptr<ThreadPaneActionPerforming> actions,
                                                       Calendar calendar, Locale locale, Clock clock,
                                                       asio::any_io_executor mainExecutor) {
    std::shared_ptr<ThreadPaneModel> model(new ThreadPaneModel(std::move(source), std::move(actions),
                                                               std::move(calendar), std::move(locale),
                                                               std::move(clock), std::move(mainExecutor)));
    // Set here and not in the constructor, where no shared_ptr owns the model yet and no weak
    // pointer could be had. The closure is weak because the model owns transfers; a strong one
    // would be a cycle that keeps both alive.
    std::weak_ptr<ThreadPaneModel> weak = model;
    model->transfers->isOffline = [weak] {
        const auto held = weak.lock();
        return held && held->isOffline.get();
    };
    return model;
}

// Members are initialised in the order of their declaration, not of this list: transfers reads the
// member source, so source has to come first, and main_ moves the executor that transfers copies,
// so main_ has to come after.
ThreadPaneModel::ThreadPaneModel(std::shared_ptr<InboxSource> source_,
                                 std::shared_ptr<ThreadPaneActionPerforming> actions_, Calendar calendar_,
                                 Locale locale_, Clock clock_, asio::any_io_executor mainExecutor)
    : bodyLoadingWait([](Duration duration) { return sleepQuietly(duration); }),
      source(std::move(source_)),
      actions(std::move(actions_)),
      transfers(AttachmentTransfers::make(source, mainExecutor)),
      calendar(std::move(calendar_)),
      locale(std::move(locale_)),
      clock(std::move(clock_)),
      hintWait([](Duration duration) { return sleepQuietly(duration); }),
      buildMessage(&ThreadMessageRule::message),
      main_(std::move(mainExecutor)) {}

ThreadPaneModel::~ThreadPaneModel() {
    if (const auto& running = task.get()) running->cancel();
    if (const auto& running = hintTask.get()) running->cancel();
    if (bodyLoadingTask) bodyLoadingTask->cancel();
}

void ThreadPaneModel::open(std::optional<ThreadSummary> summary) {
    // The same thread again, for instance with a new subject, swaps the summary and leaves
    // folding, scroll and the running stream alone.
    if (summary && thread.get() && summary->id == thread.get()->id) {
        thread.set(std::move(summary));
        return;
    }
    if (const auto& running = task.get()) {
        *detailCancelled_ = true;
        running->cancel();
        task.set(std::nullopt);
    }
    if (const auto& running = hintTask.get()) running->cancel();
    if (hintCancelled_) *hintCancelled_ = true;
    thread.set(summary);
    messages.set({});
    items.set({});
    hasDetail.set(false);
    folding.set({});
    scrollRequest.set(std::nullopt);
    showsFullText.set({});
    showsRecipients.set({});
    retrying.set({});
    documentTracking.set({});
    hintedAction.set(std::nullopt);
    transfers->setFocused(std::nullopt);
    transfers->setPreview(std::nullopt);
    visibleMessageIDs.set({});
    mapFocus.set(std::nullopt);
    hoveredMapLine.set(std::nullopt);
    prepared.clear();
    awaitedDocuments.clear();
    didReportShown = false;
    // Has to follow the clearing of messages and retrying: with both empty it cancels a running
    // delay and hides the loading state.
    updateBodyLoading();
    if (!summary) return;
    // Called before the source is asked for the thread, so time measured from here includes the
    // request.
    if (onOpen) onOpen(*summary);
    auto stream = source->thread(summary->id);
    // The flag stops a detail that was already taken from the stream when the task was cancelled.
    auto cancelled = std::make_shared<bool>(false);
    detailCancelled_ = cancelled;
    std::weak_ptr<ThreadPaneModel> weak = weak_from_this();
    // The stream sits behind a shared_ptr so that the closure can be copied without copying the
    // stream. It is moved out on the first call, so the closure is good for one run.
    auto body = [weak, held = std::make_shared<InboxStream<ThreadDetail>>(std::move(stream)), cancelled] {
        return followDetail(weak, std::move(*held), cancelled);
    };
    task.set(Task::spawn(main_, std::move(body)));
}

void ThreadPaneModel::apply(const ThreadDetail& detail) {
    // A detail for another thread, or one that arrives when none is open, is dropped.
    if (!thread.get() || detail.id != thread.get()->id) return;
    auto grouped = ThreadMessageRule::filesByMessage(detail);
    // Collects the messages of this detail alone; replacing prepared with it at the end forgets
    // messages that left the thread.
    std::map<std::string, Prepared> cache;
    std::vector<ThreadMessage> result;
    result.reserve(detail.messages.size());
    const std::size_t count = detail.messages.size();
    for (std::size_t i = 0; i < count; ++i) {
        const MessageSummary& summary = detail.messages[i];
        // The stored body is compared where it lies and copied only for a message built anew.
        const MessageContent* body = nullptr;
        if (const auto found = detail.bodies.find(summary.id); found != detail.bodies.end()) body = &found->second;
        std::vector<AttachmentSummary> files;
        if (auto group = grouped.find(summary.id); group != grouped.end()) files = std::move(group->second);
        // Whether a message is last is part of what it is built from. When a fourth message joins
        // a thread of three, the first two are reused, the third is rebuilt because it is no
        // longer last, and the fourth is new.
        const bool isLast = i + 1 == count;
        if (auto old = prepared.find(summary.id);
            old != prepared.end() && old->second.summary == summary &&
            (old->second.content ? body && *old->second.content == *body : !body) &&
            old->second.message.position == static_cast<int>(i) + 1 && old->second.isLast == isLast &&
            old->second.message.files == files) {
            result.push_back(old->second.message);
            cache.insert_or_assign(summary.id, std::move(old->second));
            continue;
        }
        std::optional<MessageContent> content;
        if (body) content = *body;
        ThreadMessage built = buildMessage(summary, i, count, content, std::move(files), thread.get()->subject,
                                           thread.get()->snippet);
        result.push_back(built);
        cache.insert_or_assign(summary.id, Prepared{summary, std::move(content), std::move(built), isLast});
    }
    prepared = std::move(cache);
    messages.set(std::move(result));

    std::set<std::string> stillRetrying;
    for (const auto& message : messages.get()) {
        // A retry stays marked while its message is reported as loading; any other state, or the
        // message's absence, ends it.
        if (retrying->count(message.id) && isLoading(message)) stillRetrying.insert(message.id);
    }
    retrying.set(std::move(stillRetrying));
    updateBodyLoading();

    // Read before it is set, so the block below runs for the first detail of an opened thread and
    // later ones add nothing to wait for.
    const bool hadDetail = hasDetail.get();
    hasDetail.set(true);
    refreshItems();
    if (!hadDetail) {
        std::set<std::string> awaited;
        for (const auto& item : items.get()) {
            // Folded documents are not waited for, as just the rows that are open count. With no
            // open document the set is empty and the thread is reported shown at once.
            if (!std::holds_alternative<ThreadItem::Open>(item.value)) continue;
            if (const auto* message = item.message(); message && message->isDocument()) awaited.insert(message->id);
        }
        awaitedDocuments = std::move(awaited);
        reportShownIfReady();
    }
}

void ThreadPaneModel::refreshItems() { items.set(ThreadFoldingRule::items(messages.get(), folding.get())); }

void ThreadPaneModel::updateBodyLoading() {
    // A retry counts from the moment it is asked for, before a detail reports the message as
    // loading.
    bool loading = !retrying->empty();
    for (const auto& message : messages.get()) loading = loading || isLoading(message);
    if (!loading) {
        if (bodyLoadingTask) bodyLoadingTask->cancel();
        // Needed besides the cancel, because paneWaitThen calls its closure after a cancelled wait
        // too.
        if (bodyLoadingCancelled_) *bodyLoadingCancelled_ = true;
        bodyLoadingTask.reset();
        showsBodyLoading.set(false);
        return;
    }
    // A delay already running is left to run out. Restarting it at each detail would put the
    // loading state off for as long as details keep coming.
    if (showsBodyLoading.get() || bodyLoadingTask) return;
    std::weak_ptr<ThreadPaneModel> weak = weak_from_this();
    auto cancelled = std::make_shared<bool>(false);
    bodyLoadingCancelled_ = cancelled;
    auto then = [weak, cancelled] {
        if (*cancelled) return;
        auto model = weak.lock();
        if (!model) return;
        // Cleared when the delay has passed, so a set bodyLoadingTask means one is still running.
        model->bodyLoadingTask.reset();
        model->showsBodyLoading.set(true);
    };
    bodyLoadingTask = Task::spawn(main_, [wait = bodyLoadingWait, then] {
        return paneWaitThen(wait, std::chrono::duration_cast<Duration>(kBodyLoadingDelay), then);
    });
}

void ThreadPaneModel::retryBody(const std::string& id) {
    // A second request for the same message is ignored until a detail, or opening another thread,
    // clears the first.
    if (!thread.get() || retrying->count(id)) return;
    retrying.edit([&](auto& ids) { ids.insert(id); });
    updateBodyLoading();
    Task::spawn(main_, [held = source, id, open = thread.get()->id] { return loadQuietly(held, id, open); });
}

void ThreadPaneModel::reportShownIfReady() {
    if (didReportShown || !hasDetail.get() || !awaitedDocuments.empty() || !thread.get()) return;
    // Set before the callback, so a call that comes back here from onShown does not report twice.
    didReportShown = true;
    if (!onShown) return;
    int documents = 0;
    // Counts every document of the thread, folded ones included, unlike the set that was waited
    // for.
    for (const auto& message : messages.get()) documents += message.isDocument() ? 1 : 0;
    onShown(*thread.get(), static_cast<int>(messages->size()), documents);
}

void ThreadPaneModel::documentDidRender(const std::string& id) {
    // erase returns 0 for a document that was not awaited or has already reported, so just the
    // last awaited one can trigger the report.
    if (awaitedDocuments.erase(id) > 0) reportShownIfReady();
}

void ThreadPaneModel::showEarlier() {
    if (folding->showsEarlier) return;
    auto next = folding.get();
    next.showsEarlier = true;
    folding.set(std::move(next));
    refreshItems();
}

void ThreadPaneModel::openMessage(const std::string& id) {
    folding.set(folding->opening(id, messages.get()));
    refreshItems();
}

void ThreadPaneModel::revealMessage(int index) {
    // The index is 0-based, one less than the message's position; one outside the list is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= messages->size()) return;
    const std::string id = messages.get()[static_cast<std::size_t>(index)].id;
    folding.set(folding->opening(id, messages.get()));
    refreshItems();
    requestScroll(id);
}

void ThreadPaneModel::toggleMessage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= messages->size()) return;
    const std::string id = messages.get()[static_cast<std::size_t>(index)].id;
    // Judged by the rows now shown rather than by the folding choices, so a message that the
    // folding rule opened by itself is closed by the first toggle.
    const bool isOpen = std::ranges::any_of(items.get(), [&](const ThreadItem& item) {
        return std::holds_alternative<ThreadItem::Open>(item.value) && item.id() == id;
    });
    folding.set(isOpen ? folding->closing(id) : folding->opening(id, messages.get()));
    refreshItems();
    requestScroll(id);
}

void ThreadPaneModel::requestScroll(const std::string& id) {
    // The serial makes each request a new value: asking twice for the same message gives the same
    // id with two different serials.
    scrollSerial.set(scrollSerial.get() + 1);
    scrollRequest.set(ScrollRequest{id, scrollSerial.get()});
}

void ThreadPaneModel::toggleFullText(const std::string& id) {
    showsFullText.edit([&](auto& ids) {
        if (!ids.erase(id)) ids.insert(id);
    });
}

void ThreadPaneModel::toggleRecipients(const std::string& id) {
    showsRecipients.edit([&](auto& ids) {
        if (!ids.erase(id)) ids.insert(id);
    });
}

std::vector<TextBlock> ThreadPaneModel::blocks(const ThreadMessage& message) const {
    const auto* conversation = std::get_if<ThreadMessage::Conversation>(&message.content);
    if (!conversation) return {};
    // The whole text is split again at each call, while the message's own blocks were made when it
    // was built.
    if (conversation->full && showsFullText->count(message.id)) return ThreadMessageRule::blocks(conversation->full->get());
    return conversation->own.get();
}

// Made anew for each use, so it takes the clock's present time and the current addresses.
ThreadWording ThreadPaneModel::wording() const { return ThreadWording(clock(), calendar, locale, myAddresses.get()); }

std::string ThreadPaneModel::displaySubject() const {
    return ThreadWording::displaySubject(thread.get() ? thread.get()->subject : std::string());
}

std::string ThreadPaneModel::replyLabel() const { return wording().replyLabel(messages.get()); }

std::vector<std::string> ThreadPaneModel::quickReplies() const {
    return QuickReplyRule::replies(messages.get(), thread.get() ? thread.get()->subject : std::string());
}

std::set<ThreadPaneAction> ThreadPaneModel::availableActions() const {
    std::set<ThreadPaneAction> available = hostActions.get();
    if (actions) available.merge(actions->supportedActions());
    if (saveFiles) available.insert(ThreadPaneAction::downloadAttachments);
    return available;
}

bool ThreadPaneModel::canPerform(ThreadPaneAction action) const { return availableActions().count(action) > 0; }

// Saving comes first, then the host, then the pane's performer, and last a hint. A host action
// without a handler goes on to the performer, and a download without saveFiles goes through the
// later steps like any other action.
void ThreadPaneModel::perform(ThreadPaneAction action, std::optional<std::string> messageID) {
    if (!thread.get()) return;
    if (action == ThreadPaneAction::downloadAttachments && saveFiles) {
        auto found = files(messageID);
        // With no files to save the action ends here without a hint. The id is moved only after
        // files() has read it.
        if (!found.empty()) saveFiles(std::move(found), std::move(messageID));
        return;
    }
    if (hostActions->count(action) && performHostAction) {
        // The host receives the action alone, without the message id.
        performHostAction(action);
        return;
    }
    if (actions && actions->supportedActions().count(action)) {
        Task::spawn(main_, [held = actions, action, open = thread.get()->id, messageID] {
            return performWith(held, action, open, messageID);
        });
        return;
    }
    hint(action);
}

void ThreadPaneModel::hint(ThreadPaneAction action) {
    if (const auto& running = hintTask.get()) running->cancel();
    // Without this the earlier hint's wait would still run its closure and clear the new hint at
    // once.
    if (hintCancelled_) *hintCancelled_ = true;
    hintedAction.set(action);
    // While hints are held no delay is started, so the hint stays until the state is changed
    // elsewhere; clearHint() leaves it alone too.
    if (holdsHints) return;
    std::weak_ptr<ThreadPaneModel> weak = weak_from_this();
    auto cancelled = std::make_shared<bool>(false);
    hintCancelled_ = cancelled;
    auto then = [weak, cancelled] {
        if (*cancelled) return;
        if (auto model = weak.lock(); model && model->hintedAction.get()) model->hintedAction.set(std::nullopt);
    };
    hintTask.set(Task::spawn(main_, [wait = hintWait, then] {
        return paneWaitThen(wait, std::chrono::duration_cast<Duration>(kHintDuration), then);
    }));
}

void ThreadPaneModel::clearHint() {
    if (holdsHints) return;
    if (const auto& running = hintTask.get()) running->cancel();
    if (hintCancelled_) *hintCancelled_ = true;
    hintedAction.set(std::nullopt);
}

std::vector<AttachmentSummary> ThreadPaneModel::files(const std::optional<std::string>& messageID) const {
    std::vector<AttachmentSummary> found;
    for (const auto& message : messages.get()) {
        // Without an id the files of all messages are gathered in thread order; an id that matches
        // none gives an empty list.
        if (messageID && message.id != *messageID) continue;
        found.insert(found.end(), message.files.begin(), message.files.end());
    }
    return found;
}

asio::awaitable<std::optional<std::filesystem::path>> ThreadPaneModel::download(AttachmentSummary attachment) {
    if (!thread.get()) co_return std::nullopt;
    // A share of its own keeps the transfers alive while the download is awaited, even if the
    // model goes away meanwhile.
    auto held = transfers;
    co_return co_await held->download(std::move(attachment), thread.get()->id);
}

void ThreadPaneModel::retryDownload(const AttachmentSummary& attachment) {
    if (!thread.get()) return;
    transfers->retry(attachment, thread.get()->id);
}

}  // namespace velmo
