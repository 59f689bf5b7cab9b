// Making a new space from the add-to-space tray: its name step, the two rule toggles for a
// single sender or company domain, and the save that adds the chosen threads once it is stored.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/rules/mail_domains.hpp"
#include "platform/async/task.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

constexpr const char* kNewSpaceNameHint = "Give the space a name.";
constexpr const char* kNewSpaceTakenHint = "There is a space with that name.";

// False for no tray as well as for another one; both naming steps check it first.
bool isAddToSpaceTray(const std::optional<InboxTray>& tray) {
    return tray && std::holds_alternative<InboxTray::Space>(tray->value);
}

// The first participant of each inspected target that has one, as a lower-cased address.
std::vector<std::string> firstSenders(const std::vector<ThreadSummary>& targets) {
    std::vector<std::string> senders;
    for (const ThreadSummary& target : targets) {
        // A thread without participants is skipped, so the result can be shorter than the targets.
        if (!target.participants.empty()) senders.push_back(lowercased(target.participants.front().email));
    }
    return senders;
}

// Holds the model weakly and the store strongly; nobody keeps or cancels it.
asio::awaitable<void> storeNamedSpace(std::weak_ptr<TriageModel> weak, std::shared_ptr<SpaceEditing> service,
                                      SpaceEdit made, std::vector<ThreadID> threads) {
    // The coroutine takes its parameters by value, so `made` and `threads` live in its own frame
    // while the save is suspended. The model is locked only after the save: if it has gone by
    // then, the save still ran and just the follow-up is dropped.
    const bool saved = co_await service->saveSpace(made);
    if (const auto model = weak.lock()) model->finishNamedSpace(made, std::move(threads), saved);
}

}  // namespace

// The set folds repeats, so two threads from one address count as one sender. The loop stops at
// the second distinct address, and no address at all gives none.
std::optional<std::string> TriageModel::soleTargetSender() const {
    std::set<std::string> senders;
    for (std::string& sender : firstSenders(inspectedTargets())) {
        senders.insert(std::move(sender));
        if (senders.size() > 1) return std::nullopt;
    }
    if (senders.size() != 1) return std::nullopt;
    return *senders.begin();
}

std::optional<std::string> TriageModel::soleTargetDomain() const {
    std::set<std::string> domains;
    for (const std::string& sender : firstSenders(inspectedTargets())) {
        // An address that yields no domain adds nothing and does not spoil the answer: the other
        // senders can still agree on one.
        if (auto domain = MailDomains::domain(sender)) domains.insert(std::move(*domain));
        if (domains.size() > 1) return std::nullopt;
    }
    // A public mail domain is refused because a rule on it would also take in unrelated senders.
    if (domains.size() != 1 || MailDomains::isPublic(*domains.begin())) return std::nullopt;
    return *domains.begin();
}

// Turning one toggle on turns the other off, while turning it off leaves the other alone, so these
// two methods never leave both on.
void TriageModel::toggleAlwaysForSender() {
    const bool on = !alwaysForSender.get();
    alwaysForSender.set(on);
    if (on) alwaysForDomain.set(false);
}

void TriageModel::toggleAlwaysForDomain() {
    const bool on = !alwaysForDomain.get();
    alwaysForDomain.set(on);
    if (on) alwaysForSender.set(false);
}

// The targets are read again here, so a toggle that is on gives no rule once they no longer share
// a sender or domain. At most one rule comes back.
std::vector<SpaceRuleSummary> TriageModel::alwaysRules() const {
    if (alwaysForSender.get()) {
        if (auto sender = soleTargetSender()) {
            return {SpaceRuleSummary{SpaceRuleSummary::Kind::sender, std::move(*sender)}};
        }
    }
    if (alwaysForDomain.get()) {
        if (auto domain = soleTargetDomain()) {
            return {SpaceRuleSummary{SpaceRuleSummary::Kind::domain, std::move(*domain)}};
        }
    }
    return {};
}

void TriageModel::beginNamingSpace() {
    if (!isAddToSpaceTray(inbox_.tray.get()) || !spaceEditing) return;
    isNamingSpace.set(true);
    // Clears what an earlier attempt left in the field and its hint.
    newSpaceName.set("");
    newSpaceHint.set(std::nullopt);
}

// Every refusal returns before the tray closes, so a hint appears with the tray still open and the
// typed name kept.
void TriageModel::makeNamedSpace() {
    if (!isAddToSpaceTray(inbox_.tray.get()) || !isNamingSpace.get() || !spaceEditing) return;
    std::string name(trimWhitespaceAndNewlines(newSpaceName.get()));
    if (name.empty()) {
        newSpaceHint.set(kNewSpaceNameHint);
        return;
    }
    // Both sides are lower-cased, so "travel" is refused when "Travel" exists; the new space keeps
    // the case as typed.
    const std::string folded = lowercased(name);
    for (const SpaceSummary& space : inbox_.sidebar->spaces) {
        if (lowercased(space.name) == folded) {
            newSpaceHint.set(kNewSpaceTakenHint);
            return;
        }
    }
    // Every target goes into the space, not only the inspected ones.
    std::vector<ThreadID> threads;
    for (ThreadSummary& target : triageThreads()) threads.push_back(std::move(target.id));
    // The id is made here, ahead of the save, so that a failed save can take back the same space
    // by id. Rules, name and threads are gathered before closeTray, so nothing that closing
    // changes can reach them.
    SpaceEdit made{makeSpaceID(), std::move(name), Icon::label, SpaceTint::none, alwaysRules()};
    host_.closeTray();
    // The closure owns copies of the edit and the threads and holds the model weakly, so a pending
    // save does not keep the model alive.
    applySpaceEditLocally(made, [weak = weakSelf(), service = spaceEditing, made, threads = std::move(threads)] {
        return storeNamedSpace(weak, service, made, threads);
    });
}

void TriageModel::finishNamedSpace(const SpaceEdit& made, std::vector<ThreadID> threads, bool saved) {
    if (!saved) {
        // Undoes the local edit that was applied before the save was known to succeed.
        removeSpaceLocally(made.id);
        showActionNotice("Couldn’t make " + made.name + ". Try again.");
        return;
    }
    // Gets the threads before the move in the last line empties the vector.
    if (onSaveSpace) onSaveSpace(std::nullopt, made, threads);
    madeSpaceNames[made.id] = made.name;
    // The space stays made even with no threads to add or no action service.
    if (threads.empty() || !actions) return;
    // Adding the threads waits for the save, so the action never names a space whose save failed.
    performAction(ThreadAction::addToSpace(made.id), std::move(threads), true);
}

}  // namespace velmo
