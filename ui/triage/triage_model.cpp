/*
 * Builds and tears down the triage model, and gives its other methods a weak handle for their
 * tasks and sound and speech that do nothing when the inbox has no feedback or announcer.
 */
#include "ui/triage/triage_model.hpp"

#include <utility>

#include "platform/random/random_uuid.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {

std::string newSpaceID() { return "space-" + randomUUID(); }

TriageModel::TriageModel(TriageHost& host, TriageHost::Fields inbox, std::shared_ptr<ThreadActions> actions,
                         std::shared_ptr<SpaceEditing> spaceEditing)
    : spaceEditing(std::move(spaceEditing)),
      makeSpaceID(newSpaceID),
      actions(std::move(actions)),
      host_(host),
      inbox_(inbox) {
    newSpaceName.setFollowUp([this](const std::string& old) {
        // Writing the same name again keeps the hint up; only a changed text takes it down.
        if (old != newSpaceName.get() && newSpaceHint.get()) newSpaceHint.set(std::nullopt);
    });
}

TriageModel::~TriageModel() {
    for (const auto* task : {&failureTask, &undoExpiry, &noticeExpiry}) {
        if (*task) (*task)->cancel();
    }
}

// The handle pairs the owner's reference count with this address. Before `setOwner`, or once the
// owner is gone, it locks to null and a task's answer is dropped.
std::weak_ptr<TriageModel> TriageModel::weakSelf() {
    // Shares the inbox model's ownership: this lives exactly as long as its owner.
    return std::shared_ptr<TriageModel>(owner_.lock(), this);
}

void TriageModel::play(FeedbackMoment moment, FeedbackInput input) const {
    if (inbox_.feedback) inbox_.feedback->play(moment, input);
}

void TriageModel::say(const std::string& text) const {
    if (inbox_.announce) inbox_.announce(text);
}

}  // namespace velmo
