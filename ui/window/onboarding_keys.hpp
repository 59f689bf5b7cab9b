#pragma once
// How the first run meets the main window's events before the window does: every key press,
// modifier change and primary click goes to `handleOnboardingEvent` first, which answers consumed
// (true: the window never sees it), passed (false: the views get it, the window's own shortcuts do
// not run) or none (the window handles it as usual). Main thread only.
#include <cstddef>
#include <functional>
#include <optional>

#include "ui/onboarding/tour_veil_region.hpp"
#include "ui/window/key_event.hpp"

namespace velmo {

class OnboardingModel;

// What the Escape of the tour must leave to the window: it ends the tour only when none holds.
struct TourEscapeState {
    bool trayOpen = false;
    bool threadOpen = false;
    std::size_t triageRows = 0;  // the rows a triage action would apply to
    bool paletteOpen = false;
};

// What the handler reads besides the event.
struct OnboardingEventSession {
    OnboardingModel* onboarding = nullptr;
    // The Gmail labels card's handling, which sees every event first; none leaves the event to
    // the first run's rules.
    std::function<std::optional<bool>(const KeyEvent&)> labelsCard{};
    // Read only for Escape during the tour; without it nothing holds Escape back.
    std::function<TourEscapeState()> escapeState{};
    // Runs the cards' key handling without animations; plainly when unset.
    std::function<void(const std::function<void()>&)> withoutAnimation{};
};

// The top of the window's content (the title strip): clicks there are never the first run's.
inline constexpr double kTitleStripHeight = 52;

// Ctrl stands for the command modifier and Alt for the option key; the Super key for the control
// key of a keyboard that has both. Without a model every event answers none.
[[nodiscard]] std::optional<bool> handleOnboardingEvent(const KeyEvent& event, const OnboardingEventSession& session);

// The labels card's handling as the window offers it, told whether the first run shows the card.
using LabelsCardHandling = std::function<std::optional<bool>(const KeyEvent&, bool showsReviewCard)>;

// The hook the window's keyboard monitor asks first, installed by the onboarding host once it is
// on screen and kept for the process's life; it is given the labels card's handling of the
// window it is asked for, which it asks first. Unset while no host has been shown: the window
// then asks the labels card's handling alone.
using OnboardingEventHook = std::function<std::optional<bool>(const KeyEvent&, const LabelsCardHandling& labelsCard)>;
[[nodiscard]] OnboardingEventHook& onboardingEventHook() noexcept;

}  // namespace velmo
