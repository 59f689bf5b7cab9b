/*
 * Keeps one icon button in step with the composer's current dictation and tray. A change of
 * dictation model runs follow(), which moves the phase subscription to the new model, and then
 * refresh(), which derives the icon state, the spoken label and the hint from the models again.
 * Presses are not handled here: the button only carries the dictate command's action name.
 */
#include "app/composer/dictate_button.hpp"

#include <utility>

#include "app/composer/composer_bar.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/command_action_name.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {
namespace {

constexpr double kMicrophoneSize = 20;
constexpr double kMicrophoneSide = 28;
constexpr const char* kStopDictating = "Stop dictating";
constexpr const char* kOnThisComputer = "Speech is recognised on this computer.";

IconButtonStyle microphoneStyle(bool dictating) {
    return IconButtonStyle{.symbol = Symbol{Glyph::microphone}, .size = kMicrophoneSize, .side = kMicrophoneSide,
                           .isActive = dictating, .isAvailable = true};
}

}  // namespace

DictateButton::DictateButton(std::shared_ptr<ComposerModel> model, ComposerBarLook::StrokeOf strokes)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), model_(std::move(model)) {
    const auto stroke = strokes(ShortcutAction::dictate);
    // Without a binding key_ stays empty, and the spoken hint is the sentence about this computer
    // alone.
    if (stroke) key_ = stroke->hint();
    spokenHint_ = stroke ? stroke->spoken() + ". " + kOnThisComputer : std::string(kOnThisComputer);
    button_ = std::make_unique<StyledButton>(microphoneStyle(false), std::string(DictationWording::dictate));
    button_->set_valign(Gtk::Align::CENTER);
    button_->button().set_action_name(commandActionName(ShortcutAction::dictate));
    hint_ = std::make_unique<InlineHintSource>(*button_, InlineHintLabel{DictationWording::dictate, key_, std::nullopt},
                                               InlineHintEdge::aboveLeading, false, true);
    append(*hint_);
    subscriptions_.push_back(model_->dictation.subscribe([this] {
        follow();
        refresh();
    }));
    subscriptions_.push_back(model_->tray.subscribe([this] { refresh(); }));
    follow();
    refresh();
}

DictateButton::~DictateButton() {
    // The callbacks capture this, so they are dropped before the widgets they use go away.
    subscriptions_.clear();
    dictationSubscriptions_.clear();
    remove(*hint_);
}

std::function<std::unique_ptr<Gtk::Widget>()> DictateButton::maker(std::shared_ptr<ComposerModel> model,
                                                                    ComposerBarLook::StrokeOf strokes) {
    return [model = std::move(model), strokes = std::move(strokes)]() -> std::unique_ptr<Gtk::Widget> {
        // The strokes are copied, not moved, so the maker can be called again; the buttons it
        // makes share one model.
        return std::make_unique<DictateButton>(model, strokes);
    };
}

void DictateButton::follow() {
    // Subscriptions to the old model's phase go before dictation_ is replaced. With no model none
    // are added, and isDictating() is false.
    dictationSubscriptions_.clear();
    dictation_ = model_->dictation.get();
    if (dictation_) dictationSubscriptions_.push_back(dictation_->phase.subscribe([this] { refresh(); }));
}

bool DictateButton::isDictating() const { return dictation_ && dictation_->isBusy(); }

std::string DictateButton::spokenLabel() const { return isDictating() ? kStopDictating : DictationWording::dictate; }

void DictateButton::refresh() {
    const bool dictating = isDictating();
    // Phase changes that leave the dictating state alone do not set the style again.
    if (button_->style() != ButtonStyle{microphoneStyle(dictating)}) button_->setStyle(microphoneStyle(dictating));
    composerControlSpeech(*button_, spokenLabel(), spokenHint_);
    hint_->setEnabled(!dictating && !model_->tray.get());
}

}  // namespace velmo
