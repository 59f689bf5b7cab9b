#pragma once
// The attachment fetches of the open thread's pane: one transfer state per attachment key (the
// summary's `id()`, "message/attachment") for the chips, at most one fetch per key in flight
// through the inbox source, the chip with keyboard focus, the file in the preview window, and
// which messages are being saved or were saved together.
//
// A main-thread model: every member is called on the main executor, and the fetches, retries and
// progress reports it starts run there too; only the source's own work runs elsewhere. Each of
// them holds the model weakly and ends without effect once it is gone, so the model is made
// through `make` and held by its pane.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/async/task.hpp"
#include "ui/reading/attachment_chip_state.hpp"
#include "ui/reading/model_changes.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class InboxSource;

class AttachmentTransfers : public std::enable_shared_from_this<AttachmentTransfers> {
public:
    // The state of one fetch.
    struct Transfer {
        struct Downloading {
            double progress = 0;
            bool operator==(const Downloading&) const = default;
        };
        struct Failed {
            AttachmentFailure failure;
            bool operator==(const Failed&) const = default;
        };
        struct Ready {
            std::filesystem::path url;  // the local file the source handed back
            bool operator==(const Ready&) const = default;
        };

        std::variant<Downloading, Failed, Ready> value;

        bool operator==(const Transfer&) const = default;
    };

    // The fetch in flight for one key; every download of the key while it runs waits for it.
    class RunningFetch {
    public:
        // The fetched file, or none when the fetch failed or was cancelled.
        [[nodiscard]] asio::awaitable<std::optional<std::filesystem::path>> value() const;

        bool operator==(const RunningFetch&) const = default;

    private:
        friend class AttachmentTransfers;
        RunningFetch(Task task, std::shared_ptr<std::optional<std::filesystem::path>> result)
            : task_(std::move(task)), result_(std::move(result)) {}
        Task task_;
        std::shared_ptr<std::optional<std::filesystem::path>> result_;
    };

    [[nodiscard]] static std::shared_ptr<AttachmentTransfers> make(std::shared_ptr<InboxSource> source,
                                                                   asio::any_io_executor mainExecutor);

    AttachmentTransfers(const AttachmentTransfers&) = delete;
    AttachmentTransfers& operator=(const AttachmentTransfers&) = delete;

    // Observed: the transfers, the focus, the preview and the two message sets. A write of a value
    // equal to the current one notifies nobody.
    [[nodiscard]] ModelChanges::Subscription observe(std::function<void()> onChange) {
        return changes_.observe(std::move(onChange));
    }

    [[nodiscard]] const std::map<std::string, Transfer>& transfers() const noexcept { return transfers_; }
    // Not observed.
    [[nodiscard]] const std::map<std::string, RunningFetch>& running() const noexcept { return running_; }

    [[nodiscard]] const std::optional<std::string>& focused() const noexcept { return focused_; }
    void setFocused(std::optional<std::string> key);
    [[nodiscard]] const std::optional<AttachmentPreview>& preview() const noexcept { return preview_; }
    void setPreview(std::optional<AttachmentPreview> preview);

    // Messages whose files are being saved together, and those whose last such save succeeded.
    [[nodiscard]] const std::set<std::string>& savingMessages() const noexcept { return savingMessages_; }
    [[nodiscard]] const std::set<std::string>& savedMessages() const noexcept { return savedMessages_; }

    // Not observed; the pane replaces it with its own offline flag.
    std::function<bool()> isOffline = [] { return false; };

    // The transfer decides; without one the summary says whether the file is here.
    [[nodiscard]] AttachmentChipState state(const AttachmentSummary& attachment) const;

    // The local file, fetched first unless a fetched one still exists; none when it cannot be
    // had. Never throws: a failure stays in `transfers` for the chip.
    [[nodiscard]] asio::awaitable<std::optional<std::filesystem::path>> download(AttachmentSummary attachment,
                                                                                 ThreadID thread);

    // Starts a new fetch of a failed attachment in the background; anything else is left alone.
    void retry(const AttachmentSummary& attachment, const ThreadID& thread);

    // The start (`saving`) and end of saving all files of a message; only a batch that succeeded
    // leaves the saved mark.
    void markSaving(const std::string& messageID, bool saving, bool succeeded);

    // Forces a chip's state (the scripted debug driver): `remote` and `downloaded` remove the
    // transfer, so the summary decides again.
    void setState(const AttachmentChipState& state, const AttachmentSummary& attachment);

private:
    AttachmentTransfers(std::shared_ptr<InboxSource> source, asio::any_io_executor mainExecutor);

    // Everything a download does before it waits: the file at once, or the fetch to wait for.
    using Start = std::variant<std::optional<std::filesystem::path>, RunningFetch>;
    Start startDownload(AttachmentSummary attachment, ThreadID thread);
    RunningFetch startFetch(AttachmentSummary attachment, ThreadID thread);
    static asio::awaitable<void> runFetch(std::weak_ptr<AttachmentTransfers> model, std::shared_ptr<InboxSource> source,
                                          asio::any_io_executor mainExecutor, AttachmentSummary attachment,
                                          ThreadID thread, std::shared_ptr<std::optional<std::filesystem::path>> result);
    static asio::awaitable<void> runRetry(std::weak_ptr<AttachmentTransfers> model, AttachmentSummary attachment,
                                          ThreadID thread);

    void applyProgress(const std::string& key, double progress);
    void setTransfer(const std::string& key, std::optional<Transfer> transfer);

    std::shared_ptr<InboxSource> source_;
    asio::any_io_executor mainExecutor_;
    ModelChanges changes_;
    std::map<std::string, Transfer> transfers_;
    std::map<std::string, RunningFetch> running_;
    std::optional<std::string> focused_;
    std::optional<AttachmentPreview> preview_;
    std::set<std::string> savingMessages_;
    std::set<std::string> savedMessages_;
};

}  // namespace velmo
