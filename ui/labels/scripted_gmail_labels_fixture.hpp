#pragma once
// Test fixture: a labels source whose streams the test feeds, whose answers it may hold back and
// whose saves it may fail, recording every call. Runs on the test's main executor only.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/labels/gmail_labels_source.hpp"
#include "ui/labels/label_actions_unavailable.hpp"

namespace velmo {

class ScriptedGmailLabels final : public GmailLabelsSource {
public:
    struct Save {
        std::string operation;  // "saveInboxStacks", "makeSpace", "markReviewed", "saveLabelOrder"
        std::string accountID;
        std::map<std::string, std::optional<Stack>> stacks{};
        std::vector<std::string> labelIDs{};  // the label of a space, or the order
        bool operator==(const Save&) const = default;
    };

    // One call of a label action.
    struct Action {
        std::string operation;  // "renameLabel", "mergeLabel", "deleteLabel"
        std::string accountID;
        std::string labelID;
        std::string argument{};  // the new name, or the merge target
        bool deleteAfter = false;
        bool operator==(const Action&) const = default;
    };

    // Feeding the streams. Each account's newest stream is the one fed; false when its reader has
    // stopped reading or none asked.
    bool deliver(const std::string& accountID, std::vector<LabelOverview> list) {
        const auto found = overviewFeeds_.find(accountID);
        return found != overviewFeeds_.end() && found->second.yield(std::move(list));
    }
    bool deliverAwaiting(std::vector<std::string> accountIDs) {
        return awaitingFeed_ && awaitingFeed_->yield(std::move(accountIDs));
    }
    bool deliverFailures(std::vector<LabelActionFailure> list) {
        return failuresFeed_ && failuresFeed_->yield(std::move(list));
    }
    // The account's stream is being read: asked for and not stopped.
    [[nodiscard]] bool isFollowing(const std::string& accountID) const {
        const auto found = overviewFeeds_.find(accountID);
        return found != overviewFeeds_.end() && !found->second.isTerminated();
    }

    // Answers of `email`, `currentLabelOverviews`, the checks and the label actions wait while
    // held, until released.
    bool holdsAnswers = false;
    void releaseAnswers() {
        for (const auto& gate : gates_) gate.finish();
        gates_.clear();
    }
    std::map<std::string, std::string> emails{};
    std::map<std::string, std::vector<LabelOverview>> current{};
    // Every save throws while set; the call is recorded first.
    bool failsSaves = false;

    // The label actions' answer, which may throw; without one they fail as a source without mail
    // actions does.
    std::function<LabelReceipt(const Action&)> answersActions{};
    // A check answers the account's entry, none found without one, and throws while failing.
    std::map<std::string, std::vector<LabelCheckFinding>> checkFindings{};
    bool failsChecks = false;
    bool failsUndo = false;
    bool failsDismissals = false;

    std::vector<std::string> overviewRequests{};
    std::vector<Action> actions{};
    std::vector<std::string> checkRequests{};
    std::vector<LabelReceipt> undone{};
    std::vector<std::vector<std::string>> dismissed{};
    std::vector<std::string> emailRequests{};
    std::vector<Save> saves{};

    AsyncStream<std::vector<LabelOverview>> labelOverviews(std::string accountID) override {
        auto [stream, feed] = AsyncStream<std::vector<LabelOverview>>::make();
        overviewRequests.push_back(accountID);
        overviewFeeds_.insert_or_assign(std::move(accountID), feed);
        return std::move(stream);
    }
    AsyncStream<std::vector<std::string>> awaitingReview() override {
        auto [stream, feed] = AsyncStream<std::vector<std::string>>::make();
        awaitingFeed_.emplace(feed);
        return std::move(stream);
    }
    asio::awaitable<std::optional<std::string>> email(std::string accountID) override {
        emailRequests.push_back(accountID);
        co_await held();
        const auto found = emails.find(accountID);
        if (found == emails.end()) co_return std::nullopt;
        co_return found->second;
    }
    asio::awaitable<void> saveInboxStacks(std::string accountID,
                                          std::map<std::string, std::optional<Stack>> stacks) override {
        record(Save{.operation = "saveInboxStacks", .accountID = std::move(accountID), .stacks = std::move(stacks)});
        co_return;
    }
    asio::awaitable<void> makeSpace(std::string accountID, std::string labelID) override {
        record(Save{.operation = "makeSpace", .accountID = std::move(accountID), .labelIDs = {std::move(labelID)}});
        co_return;
    }
    asio::awaitable<void> markReviewed(std::string accountID) override {
        record(Save{.operation = "markReviewed", .accountID = std::move(accountID)});
        co_return;
    }
    asio::awaitable<std::vector<LabelOverview>> currentLabelOverviews(std::string accountID) override {
        co_await held();
        co_return current[accountID];
    }
    asio::awaitable<std::vector<LabelCheckFinding>> checkLabels(std::string accountID) override {
        checkRequests.push_back(accountID);
        co_await held();
        if (failsChecks) throw std::runtime_error("the scripted check fails");
        co_return checkFindings[accountID];
    }
    asio::awaitable<void> saveLabelOrder(std::string accountID, std::vector<std::string> labelIDs) override {
        record(Save{.operation = "saveLabelOrder", .accountID = std::move(accountID), .labelIDs = std::move(labelIDs)});
        co_return;
    }
    asio::awaitable<LabelReceipt> renameLabel(std::string accountID, std::string labelID, std::string name) override {
        return act(Action{.operation = "renameLabel",
                          .accountID = std::move(accountID),
                          .labelID = std::move(labelID),
                          .argument = std::move(name)});
    }
    asio::awaitable<LabelReceipt> mergeLabel(std::string accountID, std::string labelID, std::string into,
                                             bool deleteAfter) override {
        return act(Action{.operation = "mergeLabel",
                          .accountID = std::move(accountID),
                          .labelID = std::move(labelID),
                          .argument = std::move(into),
                          .deleteAfter = deleteAfter});
    }
    asio::awaitable<LabelReceipt> deleteLabel(std::string accountID, std::string labelID) override {
        return act(Action{.operation = "deleteLabel", .accountID = std::move(accountID), .labelID = std::move(labelID)});
    }
    asio::awaitable<void> undoLabelAction(LabelReceipt receipt) override {
        undone.push_back(std::move(receipt));
        co_await held();
        if (failsUndo) throw std::runtime_error("the scripted undo is too late");
    }
    AsyncStream<std::vector<LabelActionFailure>> failures() override {
        auto [stream, feed] = AsyncStream<std::vector<LabelActionFailure>>::make();
        failuresFeed_.emplace(feed);
        return std::move(stream);
    }
    asio::awaitable<void> dismissFailures(std::vector<std::string> failureIDs) override {
        dismissed.push_back(std::move(failureIDs));
        if (failsDismissals) throw std::runtime_error("the scripted dismissal fails");
        co_return;
    }

private:
    asio::awaitable<LabelReceipt> act(Action action) {
        actions.push_back(action);
        co_await held();
        if (!answersActions) throw LabelActionsUnavailable();
        co_return answersActions(action);
    }
    void record(Save save) {
        saves.push_back(std::move(save));
        if (failsSaves) throw std::runtime_error("the scripted save fails");
    }
    asio::awaitable<void> held() {
        if (!holdsAnswers) co_return;
        auto [gate, opener] = AsyncStream<int>::make();
        gates_.push_back(opener);
        (void)co_await gate.next();
    }

    std::map<std::string, AsyncStream<std::vector<LabelOverview>>::Continuation> overviewFeeds_;
    std::optional<AsyncStream<std::vector<std::string>>::Continuation> awaitingFeed_;
    std::optional<AsyncStream<std::vector<LabelActionFailure>>::Continuation> failuresFeed_;
    std::vector<AsyncStream<int>::Continuation> gates_;
};

}  // namespace velmo
