/*
 * Decides what one window event does to the label models and how far it travels. labelsKeyRouter
 * wraps route, which asks the stages in a fixed order: the review card, then the settings' undo
 * and label tray, then the focused row of a label list. When the card shows, its answer is final;
 * otherwise the first stage to answer anything but notHandled ends the search. The stages filter
 * by event type, text focus and modifiers, and leave the changes to the apply helpers.
 */
#include "ui/window/labels_key_router.hpp"

#include <variant>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/label_stack_choice.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using RouterKey = KeyEvent::Key;
using RouterSpecial = InboxKey::Special;

// The four modifiers the router tells apart, in the names of the shortcut tables.
struct HeldModifiers {
    bool command = false;  // Ctrl
    bool option = false;   // Alt
    bool control = false;  // Super
    bool shift = false;

    // An exact match: Ctrl+K counts and Ctrl+Shift+K does not, so the menu can give the shifted
    // form another meaning.
    [[nodiscard]] bool commandOnly() const noexcept { return command && !option && !control && !shift; }
    // Shift is left out because it is part of the keys' own use: Shift+Down reorders a row and
    // Shift+D still reads as "d".
    [[nodiscard]] bool anyButShift() const noexcept { return command || option || control; }
};

HeldModifiers heldModifiers(const KeyEvent& event) {
    return {.command = event.modifiers.control,
            .option = event.modifiers.alt,
            .control = event.modifiers.super,
            .shift = event.modifiers.shift};
}

// The key's characters lower-cased when they are exactly one character; empty otherwise.
std::string oneCharacterKey(const KeyEvent& event) {
    if (event.characters.empty()) return {};
    std::string lower = lowercased(event.characters);
    // Both lengths are in bytes. "ab" has a first character of 1 byte against a size of 2 and is
    // refused, while a single accented letter of 2 bytes is accepted.
    if (graphemePrefixLength(lower, 1) != lower.size()) return {};
    return lower;
}

bool isEnterKey(const KeyEvent& event) { return event.key == RouterKey::return_ || event.key == RouterKey::keypadEnter; }

bool settingsShowAccounts(const std::shared_ptr<SettingsModel>& settings) {
    return settings && settings->isOpen().get() && settings->section().get() == SettingsModel::Section::accounts;
}

// The card's keys; whatever they did, the card takes the event.
void applyCardKey(const KeyEvent& event, GmailLabelsModel& labels, OnboardingModel* firstRun) {
    if (isEnterKey(event)) {
        // With a choice made, Return saves the stacks and marks the account reviewed; without one
        // it just marks it reviewed.
        if (labels.hasChosenLabels()) labels.acceptReview();
        else labels.skipReview();
        return;
    }
    switch (event.key) {
        case RouterKey::escape:
            labels.putOffReview();
            // firstRun is set when the card is the first run's structure step. Over the plain
            // window it is null, and Escape does no more than put the review off.
            if (firstRun) firstRun->goBack();
            return;
        case RouterKey::down: (void)labels.handleReviewKey(InboxKey::special(RouterSpecial::down)); return;
        case RouterKey::up: (void)labels.handleReviewKey(InboxKey::special(RouterSpecial::up)); return;
        default: break;
    }
    const std::string character = oneCharacterKey(event);
    if (!character.empty()) (void)labels.handleReviewKey(InboxKey::character(character));
}

KeyRouting cardStage(const KeyEvent& event, GmailLabelsModel& labels, OnboardingModel* firstRun) {
    // Both answers end the routing here, since route returns the card's answer as it is. A click
    // is handed back at once, while a modifier change goes on to the window's next handler.
    if (event.type != KeyEvent::Type::keyDown) {
        return event.type == KeyEvent::Type::leftMouseDown ? KeyRouting::pass : KeyRouting::notHandled;
    }
    // This comes before the shortcut checks, so with a field focused even Escape and Ctrl+K are
    // handed back.
    if (event.hasTextFocus) return KeyRouting::pass;
    const HeldModifiers held = heldModifiers(event);
    // The settings and the palette open nothing over the card; the menu's shortcuts still work.
    if (held.commandOnly()) {
        const std::string character = oneCharacterKey(event);
        if (character == "," || character == "k") return KeyRouting::consume;
    }
    if (held.command) return KeyRouting::pass;
    // With Alt or Super held the key is used up without acting: Alt+2 chooses no stack, but does
    // not reach the window behind the card either.
    if (!held.control && !held.option) applyCardKey(event, labels, firstRun);
    return KeyRouting::consume;
}

// The open label tray's keys; whether one did something.
bool applyTrayKey(const KeyEvent& event, GmailLabelsModel& labels) {
    // The caller must have checked that a tray is open. merge is null for another kind of tray,
    // such as a rename.
    const auto* merge = std::get_if<LabelTray::Merge>(&labels.labelTray.get()->value);
    if (event.key == RouterKey::down || event.key == RouterKey::up) {
        // The arrows belong to the step that picks a merge target. Once a target is set they are
        // left to other handlers.
        if (!merge || merge->target) return false;
        labels.moveMergeHighlight(event.key == RouterKey::down ? 1 : -1);
        return true;
    }
    // Also while the rename field is being typed in; on the tray's own buttons (Cancel) Return is
    // the button's.
    if (isEnterKey(event) && !event.pressesTrayButton()) {
        // Confirming depends on the step: a merge without a target takes the highlighted label as
        // its target, and a rename sends its draft.
        labels.confirmLabelTray();
        return true;
    }
    // The deletion can be toggled once a target is picked. The focus check keeps a "d" typed into
    // a field from flipping it.
    if (oneCharacterKey(event) == "d" && !event.hasTextFocus && merge && merge->target) {
        labels.toggleDeleteAfter();
        return true;
    }
    return false;
}

KeyRouting settingsStage(const KeyEvent& event, GmailLabelsModel& labels, const std::shared_ptr<SettingsModel>& settings) {
    if (event.type != KeyEvent::Type::keyDown || !settingsShowAccounts(settings)) return KeyRouting::notHandled;
    const HeldModifiers held = heldModifiers(event);
    // With a field focused, Ctrl+Z is the field's own undo.
    if (held.commandOnly() && oneCharacterKey(event) == "z" && labels.undoNotice.get() && !event.hasTextFocus) {
        labels.undo();
        return KeyRouting::consume;
    }
    const auto& tray = settings->tray().get();
    // Both models have to agree. If the settings show another tray, such as the one for removing
    // an account, the label tray's keys stay out of it.
    if (labels.labelTray.get() && tray && tray->kind == SettingsModel::Tray::Kind::label && !held.anyButShift()) {
        return applyTrayKey(event, labels) ? KeyRouting::consume : KeyRouting::notHandled;
    }
    return KeyRouting::notHandled;
}

void popUpStackMenu(const LabelListFocus& focus, const LabelsKeySession& session) {
    if (!session.popUpStackMenu) return;
    const std::optional<LabelOverview> label = session.labels->overview(focus.accountID, focus.labelID);
    const LabelStackChoice current = LabelStackChoice::forInboxStack(label ? label->inboxStack : std::nullopt);
    // The menu is answered after this key press is over, so the callback holds the model weakly
    // and copies the focus and the animation wrapper instead of referring to the session.
    std::weak_ptr<GmailLabelsModel> weak = session.labels;
    session.popUpStackMenu(LabelStackMenuRequest{
        .popupID = stackPickerID(focus.accountID, focus.labelID),
        .items = labelStackMenu(current),
        .choose = [weak, focus, quietly = session.withoutAnimation](const LabelMenuItem& item) {
            const auto labels = weak.lock();
            if (!labels || !item.choice) return;
            const auto choose = [&] { labels->choose(*item.choice, focus.accountID, focus.labelID); };
            if (quietly) quietly(choose);
            else choose();
        }});
}

// The focused row's keys; whether one did something.
bool applyListKey(const KeyEvent& event, const LabelListFocus& focus, const LabelsKeySession& session) {
    GmailLabelsModel& labels = *session.labels;
    if (event.key == RouterKey::up || event.key == RouterKey::down) {
        const int step = event.key == RouterKey::down ? 1 : -1;
        if (event.modifiers.shift) labels.moveFocusedLabel(step);
        else labels.moveFocus(step);
        // Used up even when the focus or the label could not move, so an arrow at the end of the
        // list does nothing else.
        return true;
    }
    if (event.key == RouterKey::space) {
        popUpStackMenu(focus, session);
        return true;
    }
    if (event.key == RouterKey::escape) {
        labels.clearFocus();
        return true;
    }
    const std::string first = firstKeyCharacter(event);
    if (first.empty()) return false;
    if (first == "r") {
        labels.beginRename(focus.accountID, focus.labelID);
        return true;
    }
    if (first == "m") {
        labels.beginMerge(focus.accountID, focus.labelID);
        return true;
    }
    // What is left is a stack key or nothing: "1" sets Must see and is consumed, while "x" is
    // refused and goes on.
    return labels.chooseForFocus(first);
}

KeyRouting listStage(const KeyEvent& event, const LabelsKeySession& session) {
    GmailLabelsModel& labels = *session.labels;
    // The focus is tested before the event type, so that a focus left behind is dropped by a click
    // or a modifier change as well as by a key.
    if (!labels.listFocus.get()) return KeyRouting::notHandled;
    // The focus belongs to the accounts page; anywhere else it is dropped at the next event.
    if (!settingsShowAccounts(session.settings)) {
        labels.clearFocus();
        return KeyRouting::notHandled;
    }
    if (event.type != KeyEvent::Type::keyDown || event.hasTextFocus || heldModifiers(event).anyButShift() ||
        session.settings->tray().get()) {
        return KeyRouting::notHandled;
    }
    // A copy, because the key may move or clear the model's focus while the helper still needs the
    // row it was pressed on.
    const LabelListFocus focus = *labels.listFocus.get();
    return applyListKey(event, focus, session) ? KeyRouting::consume : KeyRouting::notHandled;
}

KeyRouting route(const KeyEvent& event, const LabelsKeySession& session) {
    if (!session.labels) return KeyRouting::notHandled;
    GmailLabelsModel& labels = *session.labels;
    if (session.showsReviewCard && labels.hasReviewLabels()) {
        const OnboardingModel::Phase phase = session.onboarding ? session.onboarding->phase() : OnboardingModel::Phase::inactive();
        // The settings are not asked about here: on this step the card takes the keys even with
        // the settings open.
        if (phase == OnboardingModel::Phase::card(OnboardingStep::structure)) {
            return cardStage(event, labels, session.onboarding.get());
        }
        const bool settingsOpen = session.settings && session.settings->isOpen().get();
        // In another phase of the first run, or over open settings, the event falls through to the
        // stages below.
        if (phase == OnboardingModel::Phase::inactive() && !settingsOpen) return cardStage(event, labels, nullptr);
    }
    const KeyRouting settings = settingsStage(event, labels, session.settings);
    if (settings != KeyRouting::notHandled) return settings;
    return listStage(event, session);
}

}  // namespace

std::optional<bool> interceptorAnswer(KeyRouting routing) noexcept {
    switch (routing) {
        case KeyRouting::pass: return false;
        case KeyRouting::consume: return true;
        case KeyRouting::notHandled: break;
    }
    return std::nullopt;
}

KeyRouting labelsKeyRouter(const KeyEvent& event, const LabelsKeySession& session) {
    KeyRouting answer = KeyRouting::notHandled;
    // The answer is written from inside the callback, so withoutAnimation has to run it before
    // returning; run later, it would leave notHandled as the answer.
    const auto decide = [&] { answer = route(event, session); };
    if (session.withoutAnimation) session.withoutAnimation(decide);
    else decide();
    return answer;
}

}  // namespace velmo
