#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/rules/stack_facts.hpp"
#include "core/rules/stack_lookups.hpp"
#include "core/rules/thread_signals.hpp"

namespace velmo {

class Connection;
class Store;
struct SystemLabels;

// The stack lookups of one account, answered from inside the caller's transaction, so that each
// thread sees the overrides, written-to addresses and on-device answers as they stand there.
class StoreStackLookups final : public StackLookups {
public:
    StoreStackLookups(Connection& db, std::string accountID) : db_(db), accountID_(std::move(accountID)) {}

    std::optional<Stack> threadStackOverride(std::string_view threadID) override;
    std::optional<Stack> senderStackOverride(std::string_view email) override;
    bool hasWrittenTo(std::string_view email) override;
    std::optional<OnDeviceSignals> onDeviceSignals(std::string_view threadID) override;
    bool awaitsReply(std::string_view threadID) override;

private:
    Connection& db_;
    std::string accountID_;
};

// Deciding stored threads' stacks again after something the rules read has changed. Every
// function runs inside the caller's transaction (the restack ones need a write) and throws the
// store's errors, which roll the whole pass back with the caller's transaction. A thread whose
// account row is missing, or that has neither messages nor a thread override, is skipped.

// What the thread's stored messages say, with the account's inbox-label stacks; none when the
// thread has no stored message.
[[nodiscard]] std::optional<StackFacts> stackFacts(Connection& db, std::string_view accountID,
                                                   std::string_view threadID, std::string_view accountEmail,
                                                   const SystemLabels& labels);

// Whether any account ever wrote to the address, normalised first.
[[nodiscard]] bool hasWrittenTo(Connection& db, std::string_view email);

// Writes the stack the rules decide now, only when it differs; true when it did.
bool restackThread(Connection& db, std::string_view accountID, std::string_view threadID,
                   const SystemLabels& labels);

// Every account's inbox threads whose participants, lowercased, contain the normalised address;
// the number whose stack changed. An address that is empty once normalised reads nothing.
int restackSender(Connection& db, std::string_view email, const SystemLabels& labels);

// The account's inbox threads in FYI or Low with a participant the user wrote to from any
// account; participants that are not JSON count as none. Must-see threads are never selected.
int restackWrittenTo(Connection& db, std::string_view accountID, const SystemLabels& labels);

// Decides again whether each thread carrying one of the labels is in the inbox (unless a pending
// action owns that state) and which stack it belongs in; after a change of inbox labels.
void restackInboxLabels(Connection& db, std::string_view accountID, const std::set<std::string>& labelIDs,
                        const SystemLabels& labels);

// Sets each label's inbox stack, or makes it an ordinary label again where the change is none,
// then re-stacks the threads of every label named. An empty map does nothing.
void setInboxLabelStacks(Connection& db, std::string_view accountID,
                         const std::map<std::string, std::optional<Stack>>& changes, const SystemLabels& labels);

// Deletes every account's on-device summaries and decides again the threads their answers could
// have lifted to Must see.
void forgetOnDeviceAnswers(Connection& db, const SystemLabels& labels);

// The signals the rules would decide from, without deciding; none without account or messages.
[[nodiscard]] std::optional<ThreadSignals> threadSignals(Connection& db, std::string_view accountID,
                                                         std::string_view threadID, const SystemLabels& labels);
// The facts' sender; none without account, messages or sender.
[[nodiscard]] std::optional<std::string> threadSender(Connection& db, std::string_view accountID,
                                                      std::string_view threadID, const SystemLabels& labels);

// Each in one transaction of the store. restackThreads decides the (account id, thread id) pairs
// in the given order and returns how many changed.
[[nodiscard]] asio::awaitable<int> restackThreads(Store& store, std::vector<std::pair<std::string, std::string>> threads,
                                                  SystemLabels labels);
[[nodiscard]] asio::awaitable<void> setInboxStack(Store& store, std::optional<Stack> stack, std::string labelID,
                                                  std::string accountID, SystemLabels labels);
[[nodiscard]] asio::awaitable<void> setInboxStacks(Store& store, std::map<std::string, std::optional<Stack>> changes,
                                                   std::string accountID, SystemLabels labels);
[[nodiscard]] asio::awaitable<std::optional<ThreadSignals>> threadSignals(Store& store, std::string accountID,
                                                                          std::string threadID, SystemLabels labels);
[[nodiscard]] asio::awaitable<std::optional<std::string>> threadSender(Store& store, std::string accountID,
                                                                       std::string threadID, SystemLabels labels);

}  // namespace velmo
