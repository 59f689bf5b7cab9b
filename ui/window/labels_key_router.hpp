#pragma once
// The keys of the Gmail label screens, asked before the rest of the window's key handling: the
// labels review card (modal for the keyboard while it shows), the label action trays and Ctrl+Z's
// label undo in Settings ▸ Accounts, and the focused row of the settings' label lists. It keeps no
// state: each event is decided from the models as they stand. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/labels/label_list_menus.hpp"
#include "ui/window/key_event.hpp"

namespace velmo {

class GmailLabelsModel;
class OnboardingModel;
class SettingsModel;

// What a key handler of the window answers: hand the event back unchanged with nothing else
// done (pass), use it up (consume), or leave it to the next handler (not handled).
enum class KeyRouting { pass = 0, consume = 1, notHandled = 2 };

// The keyboard monitor's interceptor answer: passed (false), consumed (true), or none to go on.
[[nodiscard]] std::optional<bool> interceptorAnswer(KeyRouting routing) noexcept;

// A label row's stack menu, built when its key was pressed, to pop up under the row's stack
// picker (the pop-up control listed under `popupID`).
struct LabelStackMenuRequest {
    std::string popupID;
    std::vector<LabelMenuItem> items;
    std::function<void(const LabelMenuItem&)> choose;
};

// The models the keys act on. Without the labels model nothing is the router's; without the
// onboarding model the first run reads as inactive, and without the settings model the settings
// read as closed.
struct LabelsKeySession {
    std::shared_ptr<GmailLabelsModel> labels{};
    std::shared_ptr<OnboardingModel> onboarding{};
    std::shared_ptr<SettingsModel> settings{};
    // Pops the menu up once the key's handling has returned (on the next turn of the main loop);
    // without it Space opens nothing.
    std::function<void(LabelStackMenuRequest)> popUpStackMenu{};
    // Runs the key's changes without their animations; runs them plainly when unset.
    std::function<void(const std::function<void()>&)> withoutAnimation{};
    // Whether the window draws the review card: until it does, the card takes no keys, since a
    // keyboard held by a card nobody can see would leave the window deaf.
    bool showsReviewCard = false;
};

// Ctrl stands for the command modifier of the shortcut tables and Alt for the option key; the
// Super key stands for the control key of a keyboard that has both.
[[nodiscard]] KeyRouting labelsKeyRouter(const KeyEvent& event, const LabelsKeySession& session);

}  // namespace velmo
