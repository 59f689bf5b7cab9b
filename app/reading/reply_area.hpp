#pragma once
#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/gtk/weak_widget.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class CappedWidth;
class CardGround;
class ComposerCard;
class ComposerModel;
class DiscardedLine;
class OutgoingLineView;
class ReplyBar;
class ThreadPaneModel;
class TourAnchorFrame;

// The foot of the open thread. While a reply or forward of this thread is open it holds only the
// composer card, raised, inline; otherwise the outgoing line of this thread's send still in flight,
// "Draft discarded" with Undo while the discarded draft is this thread's, and the reply bar. It
// keeps the composer in step with the pane: moving to another thread saves and closes the reply
// open in the one before, and the user's own message arriving newest is unfolded and scrolled to.
// Keeps no state of its own but the views it shows. Main thread only.
class ReplyArea : public Gtk::Box {
public:
    static constexpr double kMaxWidth = 696;
    static constexpr double kCardRadius = 20;

    ReplyArea(std::shared_ptr<ThreadPaneModel> pane, std::shared_ptr<ComposerModel> composer);
    ~ReplyArea() override;
    ReplyArea(const ReplyArea&) = delete;
    ReplyArea& operator=(const ReplyArea&) = delete;

    // Present while a reply or forward of this thread is written here.
    [[nodiscard]] ComposerCard* card() const noexcept { return card_.get(); }
    // Present while no card is shown.
    [[nodiscard]] ReplyBar* bar() const noexcept { return bar_.get(); }
    [[nodiscard]] OutgoingLineView* outgoingLine() const noexcept { return outgoing_.get(); }
    [[nodiscard]] DiscardedLine* discardedLine() const noexcept { return discarded_.get(); }
    // The bar's wrapper, which the tour and the thread-reminder tray find it by.
    [[nodiscard]] TourAnchorFrame* barAnchor() const noexcept { return barFrame_.get(); }

private:
    [[nodiscard]] std::optional<ThreadID> threadID() const;
    void refresh();
    void showCard();
    void showFoot();
    // After the card that held the keyboard has gone (sent, closed), the keyboard goes back to where
    // it was before the card took it, or else into the thread's reply bar: never to nothing.
    void returnKeyboard();
    bool grabEarlierHolder(WeakWidget* before);
    void keyboardOffSentCard();
    void tick();
    void threadChanged();
    void messagesChanged();

    std::shared_ptr<ThreadPaneModel> pane_;
    std::shared_ptr<ComposerModel> composer_;
    std::optional<ThreadID> shownThread_;
    std::optional<std::string> lastMessageID_;
    std::unique_ptr<CappedWidth> frame_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 8};
    std::optional<std::string> cardDraftID_;
    std::unique_ptr<TourAnchorFrame> cardFrame_;
    std::unique_ptr<CardGround> cardGround_;
    std::unique_ptr<ComposerCard> card_;
    std::unique_ptr<WeakWidget> focusBeforeCard_;
    std::optional<ComposerOutgoingLine> shownLine_;
    std::unique_ptr<OutgoingLineView> outgoing_;
    std::unique_ptr<DiscardedLine> discarded_;
    std::unique_ptr<TourAnchorFrame> barFrame_;
    std::unique_ptr<ReplyBar> bar_;
    IdleRelease<Gtk::Widget> retired_;
    sigc::connection tick_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
