#pragma once
// Everything the labels manager reads about an account's Gmail labels and every change it sends
// back. Streams return at once and never fail: they end instead, and a reader may stop reading
// at any time. The other operations suspend until done; those that may fail throw.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/actions/label_action_failure.hpp"
#include "core/actions/label_receipt.hpp"
#include "core/queries/label_check.hpp"
#include "core/queries/label_overview.hpp"
#include "core/store/stack.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class GmailLabelsSource {
public:
    virtual ~GmailLabelsSource() = default;

    // The account's label lines now and after every change that alters them.
    virtual AsyncStream<std::vector<LabelOverview>> labelOverviews(std::string accountID) = 0;
    // The ids of the accounts whose labels wait for a review, now and as they change.
    virtual AsyncStream<std::vector<std::string>> awaitingReview() = 0;
    // The account's address; none for an unknown account or a failed read.
    virtual asio::awaitable<std::optional<std::string>> email(std::string accountID) = 0;
    // Label id to its inbox stack, none making it an ordinary label again.
    virtual asio::awaitable<void> saveInboxStacks(std::string accountID,
                                                  std::map<std::string, std::optional<Stack>> stacks) = 0;
    // Makes (or reuses) the space that follows the label.
    virtual asio::awaitable<void> makeSpace(std::string accountID, std::string labelID) = 0;
    // Records that the account's labels were reviewed now.
    virtual asio::awaitable<void> markReviewed(std::string accountID) = 0;
    // One read of the label lines; empty when the read fails.
    virtual asio::awaitable<std::vector<LabelOverview>> currentLabelOverviews(std::string accountID) = 0;
    virtual asio::awaitable<std::vector<LabelCheckFinding>> checkLabels(std::string accountID) = 0;
    // The user's order of the account's labels.
    virtual asio::awaitable<void> saveLabelOrder(std::string accountID, std::vector<std::string> labelIDs) = 0;
    virtual asio::awaitable<LabelReceipt> renameLabel(std::string accountID, std::string labelID,
                                                      std::string name) = 0;
    virtual asio::awaitable<LabelReceipt> mergeLabel(std::string accountID, std::string labelID, std::string into,
                                                     bool deleteAfter) = 0;
    virtual asio::awaitable<LabelReceipt> deleteLabel(std::string accountID, std::string labelID) = 0;
    virtual asio::awaitable<void> undoLabelAction(LabelReceipt receipt) = 0;
    // The label actions of every account that Gmail finally refused, now and as they change.
    virtual AsyncStream<std::vector<LabelActionFailure>> failures() = 0;
    virtual asio::awaitable<void> dismissFailures(std::vector<std::string> failureIDs) = 0;
};

}  // namespace velmo
