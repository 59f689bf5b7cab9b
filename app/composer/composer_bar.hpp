#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "ui/composer/composer_bar_look.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ComposerModel;
class InlineHintSource;
class KeyHint;
class SendButton;
class StyledButton;

// The composer bar's writing tools (save, rewrite, dictate, discard) in six layouts, widest first,
// of which it shows the first that fits the width it is given; the others stay in the tree,
// hidden, untouchable and unheard, and anchor no tray. At least as wide as the narrowest layout,
// it asks for the widest. Main thread only.
class ComposerBarTools : public Gtk::Widget {
public:
    // One layout's controls; absent ones are null.
    struct Row {
        Gtk::Box box{Gtk::Orientation::HORIZONTAL, 8};
        std::unique_ptr<Gtk::Box> saveLabel;
        std::unique_ptr<Gtk::Label> saveText;
        std::unique_ptr<KeyHint> saveKey;
        std::unique_ptr<StyledButton> save;
        std::unique_ptr<InlineHintSource> saveHint;
        std::unique_ptr<Gtk::Box> rewriteLabel;
        std::unique_ptr<Gtk::Label> rewriteText;
        std::unique_ptr<KeyHint> rewriteKey;
        std::unique_ptr<StyledButton> rewrite;
        std::unique_ptr<InlineHintSource> rewriteHint;
        std::unique_ptr<Gtk::Widget> dictate;
        std::unique_ptr<StyledButton> discard;
        std::unique_ptr<InlineHintSource> discardHint;
    };

    ComposerBarTools();
    ~ComposerBarTools() override;
    ComposerBarTools(const ComposerBarTools&) = delete;
    ComposerBarTools& operator=(const ComposerBarTools&) = delete;

    [[nodiscard]] std::array<Row, ComposerBarLook::layouts.size()>& rows() noexcept { return rows_; }
    // The layout shown since the last allocation.
    [[nodiscard]] std::size_t shownLayout() const noexcept { return shown_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    std::array<Row, ComposerBarLook::layouts.size()> rows_;
    std::size_t shown_ = 0;
};

// The composer card's command bar: while editing, Attach files and the adaptive writing tools,
// then Remind me and Send later; always the send button, which shows sending, undo and sent.
// Remind me, Send later, Rewrite, Dictate and Send name the window's actions of their commands,
// which their keys run too, so a press and a key reach one place; the other controls call the
// model's operation. Caps, hover hints and spoken hints come from `ComposerBarLook`, worked out
// again at each change of what it reads. Remind me, Send later, Rewrite and Send mark themselves
// as the anchors of their trays. Main thread only.
class ComposerBar : public Gtk::Box {
public:
    // Makes the dictation control of one layout; none: the bar has no dictate button.
    using MakeDictateButton = std::function<std::unique_ptr<Gtk::Widget>()>;

    ComposerBar(std::shared_ptr<ComposerModel> model, std::function<void()> attachFiles,
                MakeDictateButton makeDictateButton = {},
                ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes());
    ~ComposerBar() override;
    ComposerBar(const ComposerBar&) = delete;
    ComposerBar& operator=(const ComposerBar&) = delete;

    [[nodiscard]] const ComposerBarLook& look() const noexcept { return look_; }
    [[nodiscard]] ComposerBarTools& tools() noexcept { return tools_; }
    [[nodiscard]] StyledButton& attachButton() noexcept { return *attach_; }
    [[nodiscard]] StyledButton& remindMeButton() noexcept { return *remindMe_; }
    [[nodiscard]] StyledButton& sendLaterButton() noexcept { return *sendLater_; }
    [[nodiscard]] InlineHintSource& attachHint() noexcept { return *attachHint_; }
    [[nodiscard]] InlineHintSource& remindMeHint() noexcept { return *remindMeHint_; }
    [[nodiscard]] InlineHintSource& sendLaterHint() noexcept { return *sendLaterHint_; }
    [[nodiscard]] SendButton& sendButton() noexcept { return *send_; }
    [[nodiscard]] Gtk::Box& writingGroup() noexcept { return writing_; }
    [[nodiscard]] Gtk::Box& laterGroup() noexcept { return later_; }

private:
    void buildRow(std::size_t index, const MakeDictateButton& makeDictateButton);
    void refresh();

    std::shared_ptr<ComposerModel> model_;
    std::function<void()> attachFiles_;
    ComposerBarLook::StrokeOf strokes_;
    ComposerBarLook look_;
    Gtk::Box writing_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box spacer_;
    Gtk::Box later_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<StyledButton> attach_;
    std::unique_ptr<InlineHintSource> attachHint_;
    ComposerBarTools tools_;
    std::unique_ptr<StyledButton> remindMe_;
    std::unique_ptr<InlineHintSource> remindMeHint_;
    std::unique_ptr<StyledButton> sendLater_;
    std::unique_ptr<InlineHintSource> sendLaterHint_;
    std::unique_ptr<SendButton> send_;
    std::vector<Subscription> subscriptions_;
};

// Names a styled button (its toolkit button, which assistive technologies meet) and says its hint;
// no hint clears it.
void composerControlSpeech(StyledButton& control, const std::string& label, const std::optional<std::string>& hint);

}  // namespace velmo
