#pragma once
// The composer's microphone button: starts and stops dictation, shows itself switched on while
// dictating, and hints "Dictate" with its key above it unless dictating or a tray is open.
// Main thread only.
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_bar_look.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class ComposerModel;
class DictationModel;
class InlineHintSource;
class StyledButton;

class DictateButton : public Gtk::Box {
public:
    explicit DictateButton(std::shared_ptr<ComposerModel> model,
                           ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes());
    ~DictateButton() override;
    DictateButton(const DictateButton&) = delete;
    DictateButton& operator=(const DictateButton&) = delete;

    // What the bar's rows call to make theirs.
    [[nodiscard]] static std::function<std::unique_ptr<Gtk::Widget>()> maker(
        std::shared_ptr<ComposerModel> model, ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes());

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] InlineHintSource& hint() noexcept { return *hint_; }
    // The key its hint shows; none without a binding.
    [[nodiscard]] const std::optional<std::string>& key() const noexcept { return key_; }
    [[nodiscard]] bool isDictating() const;
    // "Dictate" or "Stop dictating".
    [[nodiscard]] std::string spokenLabel() const;
    // "Control D. Speech is recognised on this computer."
    [[nodiscard]] const std::string& spokenHint() const noexcept { return spokenHint_; }

private:
    void follow();
    void refresh();

    std::shared_ptr<ComposerModel> model_;
    std::optional<std::string> key_;
    std::string spokenHint_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<InlineHintSource> hint_;
    std::shared_ptr<DictationModel> dictation_;
    std::vector<Subscription> subscriptions_;
    std::vector<Subscription> dictationSubscriptions_;
};

}  // namespace velmo
