#pragma once
// The reading pane's model: it follows the open thread's stored detail, builds the messages the
// pane draws, keeps the reader's choices about that thread, and routes the pane's actions to the
// save handler, the host or the performer. Main thread only.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/reading/thread_folding.hpp"
#include "ui/reading/thread_message.hpp"
#include "ui/reading/thread_wording.hpp"
#include "ui/reading/tracking_report.hpp"
#include "ui/renderer/remote_image_permissions.hpp"
#include "ui/renderer/render_document.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/mailbox/thread_summary.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {

// Who performs replies, forwards and receipts for the pane (the composer).
class ThreadPaneActionPerforming {
public:
    virtual ~ThreadPaneActionPerforming() = default;
    [[nodiscard]] virtual std::set<ThreadPaneAction> supportedActions() const = 0;
    virtual asio::awaitable<void> perform(ThreadPaneAction action, ThreadID thread,
                                          std::optional<std::string> messageID) = 0;
};

class ThreadPaneModel : public std::enable_shared_from_this<ThreadPaneModel> {
public:
    using Wait = std::function<asio::awaitable<void>(Duration)>;
    using SaveFiles = std::function<void(std::vector<AttachmentSummary>, std::optional<std::string>)>;
    using BuildMessage = std::function<ThreadMessage(const MessageSummary&, std::size_t index, std::size_t count,
                                                     const std::optional<MessageContent>&,
                                                     std::vector<AttachmentSummary>, std::string_view subject,
                                                     std::string_view snippet)>;

    struct ScrollRequest {
        std::string id;
        int serial = 0;
        bool operator==(const ScrollRequest&) const = default;
    };

    // The inputs and the result of the last build of one message. Whether it was the last one
    // counts too: only the last message falls back on the thread's snippet for its preview.
    struct Prepared {
        MessageSummary summary;
        std::optional<MessageContent> content;
        ThreadMessage message;
        bool isLast = false;
    };

    static constexpr std::chrono::milliseconds kBodyLoadingDelay{300};
    static constexpr std::chrono::seconds kHintDuration{2};
    // Joins the account, thread and message ids of a message key; ids never hold it.
    static constexpr char kKeySeparator = '\x1f';

    [[nodiscard]] static std::shared_ptr<ThreadPaneModel> make(std::shared_ptr<InboxSource> source,
                                                               std::shared_ptr<ThreadPaneActionPerforming> actions,
                                                               Calendar calendar, Locale locale, Clock clock,
                                                               asio::any_io_executor mainExecutor);

    ThreadPaneModel(const ThreadPaneModel&) = delete;
    ThreadPaneModel& operator=(const ThreadPaneModel&) = delete;
    ~ThreadPaneModel();

    Observable<std::optional<ThreadSummary>> thread;
    Observable<std::vector<ThreadMessage>> messages;
    Observable<std::vector<ThreadItem>> items;
    Observable<bool> hasDetail{false};
    Observable<ThreadFolding> folding;
    Observable<std::optional<ScrollRequest>> scrollRequest;
    Observable<std::set<std::string>> showsFullText;
    Observable<std::set<std::string>> showsRecipients;
    Observable<std::map<std::string, TrackingReport>> documentTracking;
    Observable<RemoteImagePermissions> imagePermissions;
    Observable<bool> loadsAllRemoteImages{false};
    Observable<RemoteImagePermissions> allowedImageSenders;
    Observable<std::optional<ThreadPaneAction>> hintedAction;
    Observable<std::set<std::string>> retrying;
    Observable<bool> showsBodyLoading{false};
    std::optional<Task> bodyLoadingTask;
    // How the body-loading delay waits; a cancelled wait returns without an error.
    Wait bodyLoadingWait;
    Observable<std::set<std::string>> visibleMessageIDs;
    Observable<std::optional<double>> mapFocus;
    Observable<std::optional<int>> hoveredMapLine;
    Observable<bool> isOffline{false};
    Observable<std::set<std::string>> myAddresses;
    const std::shared_ptr<InboxSource> source;
    const std::shared_ptr<ThreadPaneActionPerforming> actions;
    Observable<std::set<ThreadPaneAction>> hostActions;
    std::function<void(ThreadPaneAction)> performHostAction;
    const std::shared_ptr<AttachmentTransfers> transfers;
    SaveFiles saveFiles;
    const Calendar calendar;
    const Locale locale;
    const Clock clock;
    Observable<std::optional<Task>> task;
    Observable<std::optional<Task>> hintTask;
    Observable<int> scrollSerial{0};
    std::map<std::string, Prepared> prepared;
    std::set<std::string> awaitedDocuments;
    bool didReportShown = false;
    std::function<void(const ThreadSummary&)> onOpen;
    std::function<void(const ThreadSummary&, int messageCount, int documentCount)> onShown;
    bool holdsHints = false;
    // How the hint timer waits, like `bodyLoadingWait`.
    Wait hintWait;
    // Builds one message from its inputs; a reused message is not built again.
    BuildMessage buildMessage;

    // Opening and reading.
    void open(std::optional<ThreadSummary> summary);
    void apply(const ThreadDetail& detail);
    void showEarlier();
    void openMessage(const std::string& id);
    void revealMessage(int index);
    // Folds the message at `index` (thread order) when it is shown open, else opens it, and asks
    // the pane to scroll to it; an index outside the messages does nothing.
    void toggleMessage(int index);
    void requestScroll(const std::string& id);
    void toggleFullText(const std::string& id);
    void toggleRecipients(const std::string& id);
    [[nodiscard]] std::vector<TextBlock> blocks(const ThreadMessage& message) const;
    void retryBody(const std::string& id);
    void documentDidRender(const std::string& id);

    [[nodiscard]] ThreadWording wording() const;
    // Where every task of the model runs; the views' own waits run there too.
    [[nodiscard]] const asio::any_io_executor& mainExecutor() const noexcept { return main_; }
    [[nodiscard]] std::string displaySubject() const;
    [[nodiscard]] std::string replyLabel() const;
    [[nodiscard]] std::vector<std::string> quickReplies() const;

    // Actions.
    [[nodiscard]] std::set<ThreadPaneAction> availableActions() const;
    [[nodiscard]] bool canPerform(ThreadPaneAction action) const;
    void perform(ThreadPaneAction action, std::optional<std::string> messageID);
    void hint(ThreadPaneAction action);
    void clearHint();
    [[nodiscard]] std::vector<AttachmentSummary> files(const std::optional<std::string>& messageID) const;
    [[nodiscard]] asio::awaitable<std::optional<std::filesystem::path>> download(AttachmentSummary attachment);
    void retryDownload(const AttachmentSummary& attachment);

    // Documents and their remote images.
    // How the renderer knows a message: "<account>\x1f<thread>\x1f<message>".
    [[nodiscard]] static std::string messageKey(const ThreadID& thread, std::string_view messageID);
    [[nodiscard]] bool allowsRemoteImages(const ThreadMessage& message) const;
    [[nodiscard]] std::optional<RenderDocument> renderDocument(const ThreadMessage& message) const;
    void allowRemoteImages(const std::string& messageID);
    [[nodiscard]] TrackingReport trackingReport(const ThreadMessage& message) const;
    void reportTracking(int pixels, int links, const std::string& messageID);
    // The documents the thread would show open, from its first detail, for rendering ahead of
    // opening it; the pane's own state does not change.
    [[nodiscard]] asio::awaitable<std::vector<RenderDocument>> prerenderDocuments(ThreadSummary summary);

private:
    ThreadPaneModel(std::shared_ptr<InboxSource> source, std::shared_ptr<ThreadPaneActionPerforming> actions,
                    Calendar calendar, Locale locale, Clock clock, asio::any_io_executor mainExecutor);

    void updateBodyLoading();
    void reportShownIfReady();
    void refreshItems();
    [[nodiscard]] std::optional<RenderDocument> renderDocument(const ThreadMessage& message,
                                                               const ThreadID& thread) const;

    asio::any_io_executor main_;
    // Set when the matching task is cancelled, so work it already started has no effect.
    std::shared_ptr<bool> detailCancelled_ = std::make_shared<bool>(false);
    std::shared_ptr<bool> bodyLoadingCancelled_;
    std::shared_ptr<bool> hintCancelled_;
};

}  // namespace velmo
