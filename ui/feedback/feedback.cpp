/*
 * Turns a moment into a haptic and a sound by looking up its token and asking the injected
 * switches, players and input source. playNoticeably picks the moment and then goes through play,
 * so the switches apply on both paths. One process-wide instance sits behind a mutex.
 * feedbackMoment maps thread actions to moments that can be passed to play.
 */
#include "ui/feedback/feedback.hpp"

#include <mutex>
#include <utility>

#include "ui/mailbox/thread_action.hpp"

namespace velmo {
namespace {

struct FeedbackSharedSlot {
    std::mutex mutex;
    std::shared_ptr<Feedback> feedback = Feedback::silent();
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive at once.
FeedbackSharedSlot& feedbackSharedSlot() {
    static FeedbackSharedSlot slot;
    return slot;
}

}  // namespace

Feedback::Feedback(std::shared_ptr<FeedbackSoundPlaying> sounds, std::shared_ptr<FeedbackHapticPerforming> haptics,
                   std::function<FeedbackInput()> currentInput, std::function<bool()> soundsOn,
                   std::function<bool()> hapticsOn)
    : sounds_(std::move(sounds)),
      haptics_(std::move(haptics)),
      currentInput_(std::move(currentInput)),
      soundsOn_(std::move(soundsOn)),
      hapticsOn_(std::move(hapticsOn)) {}

std::shared_ptr<Feedback> Feedback::silent() {
    return std::make_shared<Feedback>(
        std::make_shared<SilentSoundPlayer>(), std::make_shared<NoHaptics>(),
        [] { return FeedbackInput::programmatic; }, [] { return false; }, [] { return false; });
}

// Returns a copy of the pointer, so the caller's feedback stays alive even if setShared replaces
// it meanwhile. The lock covers the pointer, not calls on the object.
std::shared_ptr<Feedback> Feedback::shared() {
    auto& slot = feedbackSharedSlot();
    const std::lock_guard lock(slot.mutex);
    return slot.feedback;
}

void Feedback::setShared(std::shared_ptr<Feedback> feedback) {
    auto& slot = feedbackSharedSlot();
    const std::lock_guard lock(slot.mutex);
    slot.feedback = std::move(feedback);
}

void Feedback::play(FeedbackMoment moment, std::optional<FeedbackInput> input) {
    const FeedbackSpec spec = FeedbackTokens::spec(moment);
    // The input source is asked only when the moment has a haptic, the switch is on and no input
    // was given. The callables must be set, since calling an empty std::function throws.
    if (spec.haptic && hapticsOn_() && (input ? *input : currentInput_()) == FeedbackInput::pointer) {
        haptics_->perform(*spec.haptic);
    }
    if (spec.sound && soundsOn_()) sounds_->play(moment);
}

void Feedback::playNoticeably(FeedbackMoment moment, std::optional<FeedbackInput> input) {
    const FeedbackSpec spec = FeedbackTokens::spec(moment);
    const auto standIn = spec.haptic ? FeedbackTokens::audibleStandIn(*spec.haptic) : std::nullopt;
    if (spec.sound || haptics_->canPerform() || !standIn) {
        play(moment, input);
        return;
    }
    play(*standIn, input);
}

void Feedback::prepare() {
    if (soundsOn_()) sounds_->prepare();
}

std::optional<FeedbackMoment> feedbackMoment(const ThreadAction& action) {
    // There is no catch-all overload, so a new kind of action does not compile until it gets a
    // moment or nullopt here.
    struct Moment {
        std::optional<FeedbackMoment> operator()(const ThreadAction::Archive&) const { return FeedbackMoment::archive; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::Trash&) const { return FeedbackMoment::trash; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::MarkRead&) const { return FeedbackMoment::read; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::MarkUnread&) const { return FeedbackMoment::read; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::Snooze&) const { return FeedbackMoment::snooze; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::AddToSpace&) const { return FeedbackMoment::move; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::ReturnToInbox&) const {
            return FeedbackMoment::move;
        }
        std::optional<FeedbackMoment> operator()(const ThreadAction::RemoveFromSpace&) const { return std::nullopt; }
        std::optional<FeedbackMoment> operator()(const ThreadAction::Unsubscribe&) const {
            return FeedbackMoment::unsubscribe;
        }
    };
    return std::visit(Moment{}, action.value);
}

}  // namespace velmo
