#include "ui/window/onboarding_keys.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "ui/onboarding/onboarding_model.hpp"

namespace velmo {
namespace {

// The four modifiers the rules tell apart, in the names of the shortcut tables.
struct Held {
    bool command = false;  // Ctrl
    bool option = false;   // Alt
    bool control = false;  // Super
    bool shift = false;
};

Held held(const KeyEvent& event) {
    return {.command = event.modifiers.control,
            .option = event.modifiers.alt,
            .control = event.modifiers.super,
            .shift = event.modifiers.shift};
}

bool inside(const Rect& rect, const Point& point) {
    return point.x >= rect.origin.x && point.x <= rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
           point.y <= rect.origin.y + rect.size.height;
}

bool inTitleStrip(const Point& point) { return point.y < kTitleStripHeight; }

// The settings (Ctrl+,) and the palette (Ctrl+K) open nothing over the film and the cards.
bool isHeldBackCommand(const KeyEvent& event) {
    const std::string character = firstKeyCharacter(event);
    return character == "," || character == "k";
}

bool filmRule(const KeyEvent& event, OnboardingModel& onboarding) {
    switch (event.type) {
        case KeyEvent::Type::leftMouseDown: {
            if (!event.location || inTitleStrip(*event.location)) return false;
            const auto& controls = filmControlFrames();
            if (std::ranges::any_of(controls, [&](const Rect& frame) { return inside(frame, *event.location); })) {
                return false;
            }
            onboarding.filmFinished();
            return true;
        }
        case KeyEvent::Type::keyDown: {
            const Held keys = held(event);
            if (!keys.command && !keys.control) {
                onboarding.handleFilmKey(inboxKey(event));
                return true;
            }
            if (keys.command && !keys.control) return isHeldBackCommand(event);
            return false;
        }
        case KeyEvent::Type::modifiersChanged: break;
    }
    return false;
}

std::optional<bool> tourClickRule(const KeyEvent& event, OnboardingModel& onboarding) {
    const auto& region = tourVeilRegion();
    if (!region || !onboarding.showsTourHighlight() || !event.location) return std::nullopt;
    const Point click = *event.location;
    if (inTitleStrip(click) || inside(region->hole, click) || inside(region->card, click)) return std::nullopt;
    onboarding.dismissHighlight();
    return true;
}

std::optional<bool> tourEscapeRule(const KeyEvent& event, const OnboardingEventSession& session) {
    if (event.hasTextFocus) return std::nullopt;
    if (session.escapeState) {
        const TourEscapeState window = session.escapeState();
        if (window.trayOpen || window.threadOpen || window.triageRows > 1 || window.paletteOpen) return std::nullopt;
    }
    session.onboarding->endTour();
    return true;
}

bool cardRule(const KeyEvent& event, const OnboardingEventSession& session) {
    if (event.type != KeyEvent::Type::keyDown) return false;
    // The text field types; the window's shortcuts stay off.
    if (event.hasTextFocus) return false;
    // The structure card's rows open their context menus themselves.
    if (opensContextMenu(event) && session.onboarding->state->step == OnboardingStep::structure) return false;
    const Held keys = held(event);
    if (keys.command && !keys.option && !keys.control && !keys.shift) {
        if (isHeldBackCommand(event)) return true;
        if (firstKeyCharacter(event) != "z") return false;
    } else if (keys.command) {
        return false;
    } else if (keys.control || keys.option) {
        return true;
    }
    // Tab walks the card's controls, as the toolkit moves the focus.
    if (event.key == KeyEvent::Key::tab && !keys.command) return false;
    // The space bar presses the focused button, answer or switch: on a choice card it flipped the
    // switch from "More about this" or Back. On the switch or an answer a press is the click the
    // card's own Space would make. The structure card's Space stays the ticking of its row focus.
    if (event.key == KeyEvent::Key::space && event.focusOnButton && !keys.command &&
        session.onboarding->state->step != OnboardingStep::structure) {
        return false;
    }
    const std::optional<InboxKey> key = inboxKey(event);
    if (!key) return true;
    OnboardingModel& onboarding = *session.onboarding;
    bool used = false;
    const auto press = [&] { used = onboarding.handleKey(*key, keys.shift, keys.command); };
    if (session.withoutAnimation) session.withoutAnimation(press);
    else press();
    // A plain key the card does not use goes to the focused control (Space presses it).
    return used || keys.command;
}

}  // namespace

OnboardingEventHook& onboardingEventHook() noexcept {
    static OnboardingEventHook hook;
    return hook;
}

std::optional<bool> handleOnboardingEvent(const KeyEvent& event, const OnboardingEventSession& session) {
    if (session.labelsCard) {
        if (const auto answer = session.labelsCard(event)) return answer;
    }
    if (!session.onboarding) return std::nullopt;
    OnboardingModel& onboarding = *session.onboarding;
    return std::visit(
        [&](const auto& phase) -> std::optional<bool> {
            using Phase = std::decay_t<decltype(phase)>;
            if constexpr (std::is_same_v<Phase, OnboardingModel::Phase::Inactive>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<Phase, OnboardingModel::Phase::Film>) {
                return filmRule(event, onboarding);
            } else if constexpr (std::is_same_v<Phase, OnboardingModel::Phase::Tour>) {
                if (event.type == KeyEvent::Type::leftMouseDown) return tourClickRule(event, onboarding);
                if (event.type == KeyEvent::Type::keyDown && event.key == KeyEvent::Key::escape) {
                    return tourEscapeRule(event, session);
                }
                return std::nullopt;
            } else {
                return cardRule(event, session);
            }
        },
        onboarding.phase().value);
}

}  // namespace velmo
