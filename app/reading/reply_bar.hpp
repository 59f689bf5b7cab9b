#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/reply_bar_look.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {

class CardGround;
class ComposerModel;
class InlineHintSource;
class KeyHint;
class StyledButton;
class ThreadPaneModel;

// The group of one-word answers above the reply bar, heard as "Quick replies".
class QuickReplyRow : public Glib::ExtraClassInit, public Gtk::Box {
public:
    QuickReplyRow();
};

// The way into replying at the foot of an open thread: a row of quick replies above a wide quiet
// button that reads the reply prompt, or the title of the thread's kept draft which it continues,
// with the reply key's cap at its trailing end. Keeps no state: what it shows is `ReplyBarLook` of
// what the pane and the composer say, worked out again whenever either changes. Main thread only.
class ReplyBar : public Gtk::Box {
public:
    ReplyBar(std::shared_ptr<ThreadPaneModel> pane, std::shared_ptr<ComposerModel> composer);
    ~ReplyBar() override;
    ReplyBar(const ReplyBar&) = delete;
    ReplyBar& operator=(const ReplyBar&) = delete;

    [[nodiscard]] const ReplyBarLook& look() const noexcept { return look_; }
    // The thread's kept draft the button continues; none when it starts a reply.
    [[nodiscard]] const std::optional<ComposeDraft>& keptDraft() const noexcept { return keptDraft_; }
    // Present while the look has chips.
    [[nodiscard]] QuickReplyRow* quickReplies() noexcept { return chipsRow_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& chips() const noexcept { return chips_; }
    [[nodiscard]] StyledButton& replyButton() noexcept { return *button_; }
    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }
    [[nodiscard]] KeyHint& keyHint() noexcept { return *key_; }
    [[nodiscard]] InlineHintSource& hint() noexcept { return *hint_; }

private:
    void refresh();
    void rebuildChips();
    void quickReply(const std::string& text);
    void replyClicked();

    // A row of chips that left, with its buttons, which go before it.
    struct LeavingChips {
        std::unique_ptr<QuickReplyRow> row;
        std::vector<std::unique_ptr<StyledButton>> chips;
    };

    std::shared_ptr<ThreadPaneModel> pane_;
    std::shared_ptr<ComposerModel> composer_;
    ReplyBarLook look_;
    std::optional<ComposeDraft> keptDraft_;
    bool shown_ = false;
    std::unique_ptr<QuickReplyRow> chipsRow_;
    std::vector<std::unique_ptr<StyledButton>> chips_;
    Gtk::Box label_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label text_;
    Gtk::Box spacer_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<CardGround> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<InlineHintSource> hint_;
    IdleRelease<LeavingChips> retired_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
