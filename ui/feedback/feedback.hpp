#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "ui/design/feedback_tokens.hpp"

namespace velmo {

struct ThreadAction;

// How the action that causes a moment was started: only pointer actions get a haptic.
enum class FeedbackInput { pointer, keyboard, programmatic };

class FeedbackSoundPlaying {
public:
    virtual ~FeedbackSoundPlaying() = default;
    // Gets the sounds ready; may do nothing.
    virtual void prepare() = 0;
    virtual void play(FeedbackMoment moment) = 0;
};

class FeedbackHapticPerforming {
public:
    virtual ~FeedbackHapticPerforming() = default;
    virtual void perform(HapticPattern pattern) = 0;
    // Whether a performed pattern is felt at all.
    [[nodiscard]] virtual bool canPerform() const noexcept { return true; }
};

class SilentSoundPlayer final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment) override {}
};

// This computer has no haptic service: patterns are felt nowhere.
class NoHaptics final : public FeedbackHapticPerforming {
public:
    void perform(HapticPattern) override {}
    [[nodiscard]] bool canPerform() const noexcept override { return false; }
};

// Plays the sound and haptic of a moment as the design tokens give them, under the user's switches
// (read at each play). Main thread only.
class Feedback {
public:
    Feedback(std::shared_ptr<FeedbackSoundPlaying> sounds, std::shared_ptr<FeedbackHapticPerforming> haptics,
             std::function<FeedbackInput()> currentInput, std::function<bool()> soundsOn,
             std::function<bool()> hapticsOn);

    // The silent feedback: no sound, no haptic, every action programmatic, both switches off.
    [[nodiscard]] static std::shared_ptr<Feedback> silent();
    // The process's feedback, silent until the application installs the live one.
    [[nodiscard]] static std::shared_ptr<Feedback> shared();
    static void setShared(std::shared_ptr<Feedback> feedback);

    // The haptic only for pointer input (the given one, else the current event's), the sound for any.
    void play(FeedbackMoment moment, std::optional<FeedbackInput> input = std::nullopt);
    // As `play`, for a moment that must not pass unnoticed (a swipe arming): where its haptic
    // cannot be had and it has no sound of its own, the sound that stands in for the haptic plays.
    void playNoticeably(FeedbackMoment moment, std::optional<FeedbackInput> input = std::nullopt);
    // The kind of input of the event being handled, for a play that comes later.
    [[nodiscard]] FeedbackInput currentInput() const { return currentInput_(); }
    // Gets the sounds ready when sound is on; the application calls it once at start.
    void prepare();
    // Its parts, for a haptic played outside a moment (an accepted drop).
    [[nodiscard]] FeedbackHapticPerforming& haptics() const noexcept { return *haptics_; }
    [[nodiscard]] bool hapticsOn() const { return hapticsOn_ && hapticsOn_(); }

private:
    std::shared_ptr<FeedbackSoundPlaying> sounds_;
    std::shared_ptr<FeedbackHapticPerforming> haptics_;
    std::function<FeedbackInput()> currentInput_;
    std::function<bool()> soundsOn_;
    std::function<bool()> hapticsOn_;
};

// The moment a thread action plays, or none (removing a thread from a space is quiet).
[[nodiscard]] std::optional<FeedbackMoment> feedbackMoment(const ThreadAction& action);

}  // namespace velmo
