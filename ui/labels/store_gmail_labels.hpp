#pragma once
// The labels source over the mail database: reads are the store's label queries and observations,
// label actions go to the mail actions, and after every change of inbox labels the account's
// inbox labels are handed to the settings sync. Keeps no state of its own; copies share the
// store, the sync and the actions. Any thread may use it.
#include <memory>

#include <asio/any_io_executor.hpp>

#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/clock.hpp"
#include "ui/labels/gmail_labels_source.hpp"

namespace velmo {

class InboxLabelSyncing;
class MailActions;

class StoreGmailLabels final : public GmailLabelsSource {
public:
    // Without `actions` the label actions throw LabelActionsUnavailable, an undo only hands the
    // inbox labels over, the failures end at once and dismissing does nothing. `now` gives the
    // current time; `executor` runs the streams' feeding jobs, the shared workers when empty.
    StoreGmailLabels(Store store, SystemLabels systemLabels, std::shared_ptr<InboxLabelSyncing> sync,
                     std::shared_ptr<MailActions> actions, Clock now = systemClock(),
                     asio::any_io_executor executor = {});

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const SystemLabels& systemLabels() const noexcept { return systemLabels_; }
    [[nodiscard]] const std::shared_ptr<InboxLabelSyncing>& sync() const noexcept { return sync_; }
    [[nodiscard]] const std::shared_ptr<MailActions>& actions() const noexcept { return actions_; }

    // Each fetch of the observation reads the clock afresh.
    AsyncStream<std::vector<LabelOverview>> labelOverviews(std::string accountID) override;
    AsyncStream<std::vector<std::string>> awaitingReview() override;
    asio::awaitable<std::optional<std::string>> email(std::string accountID) override;
    // Stores the stacks and re-stacks the labels' threads, then hands the inbox labels over; a
    // failed write throws and hands nothing over.
    asio::awaitable<void> saveInboxStacks(std::string accountID,
                                          std::map<std::string, std::optional<Stack>> stacks) override;
    asio::awaitable<void> makeSpace(std::string accountID, std::string labelID) override;
    asio::awaitable<void> markReviewed(std::string accountID) override;
    asio::awaitable<std::vector<LabelOverview>> currentLabelOverviews(std::string accountID) override;
    asio::awaitable<std::vector<LabelCheckFinding>> checkLabels(std::string accountID) override;
    asio::awaitable<void> saveLabelOrder(std::string accountID, std::vector<std::string> labelIDs) override;
    // The three actions and the undo hand the inbox labels over after the change; they return
    // once the sync has been told.
    asio::awaitable<LabelReceipt> renameLabel(std::string accountID, std::string labelID, std::string name) override;
    asio::awaitable<LabelReceipt> mergeLabel(std::string accountID, std::string labelID, std::string into,
                                             bool deleteAfter) override;
    asio::awaitable<LabelReceipt> deleteLabel(std::string accountID, std::string labelID) override;
    asio::awaitable<void> undoLabelAction(LabelReceipt receipt) override;
    AsyncStream<std::vector<LabelActionFailure>> failures() override;
    asio::awaitable<void> dismissFailures(std::vector<std::string> failureIDs) override;

private:
    [[nodiscard]] Timestamp now() const;
    [[nodiscard]] MailActions& requireActions() const;
    // Tells the sync the account's inbox labels by name. Never fails: an unknown account or a
    // failed read tells it nothing.
    asio::awaitable<void> handOverInboxLabels(std::string accountID) const;

    Store store_;
    SystemLabels systemLabels_;
    std::shared_ptr<InboxLabelSyncing> sync_;
    std::shared_ptr<MailActions> actions_;
    Clock now_;
    asio::any_io_executor executor_;
};

}  // namespace velmo
