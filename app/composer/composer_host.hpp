#pragma once
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"

typedef struct _GtkWidget GtkWidget;

namespace Gtk {
class EventControllerFocus;
}

namespace velmo {

class Announcer;
class ComposerCard;
class ComposerModel;

// The layer over the main window's content where a new mail's card floats: in the bottom trailing
// corner, 24 points in from every edge, at most 560 points wide, on the raised tray surface with
// corners of 20. Replies and forwards are the reading pane's and float nothing. Only the card takes
// the pointer; the rest of the layer lets it through. Main thread only.
class ComposerHost : public Gtk::Widget {
public:
    static constexpr double kMaxCardWidth = 560;
    static constexpr double kInset = 24;
    static constexpr double kRadius = 20;

    ComposerHost(std::shared_ptr<ComposerModel> composer, std::shared_ptr<Announcer> announcer = nullptr);
    ~ComposerHost() override;
    ComposerHost(const ComposerHost&) = delete;
    ComposerHost& operator=(const ComposerHost&) = delete;

    // The floating card; none while no new mail is open.
    [[nodiscard]] ComposerCard* card() const noexcept { return card_.get(); }
    // The card's frame in the host, surface included; none without a card.
    [[nodiscard]] std::optional<Rect> cardFrame() const;
    // Called when a card that held the keyboard has gone (sent, closed, discarded) and no other
    // took its place, so the window can give the keyboard back to the list; without it the
    // toolkit would hand it to the window's first control.
    void onKeyboardLeft(std::function<void()> left) { keyboardLeft_ = std::move(left); }
    // Called when the card has been placed anew, or gone: what stands clear of it follows.
    void onCardPlaced(std::function<void()> placed) { cardPlaced_ = std::move(placed); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;

private:
    void sessionChanged();
    void placeCard(int width, int height, int baseline);
    [[nodiscard]] GtkWidget* windowFocus();

    std::shared_ptr<ComposerModel> composer_;
    std::shared_ptr<Announcer> announcer_;
    std::unique_ptr<ComposerCard> card_;
    std::optional<std::string> shownDraftID_;
    IdleRelease<ComposerCard> retired_;
    std::optional<Rect> frame_;
    Subscription session_;
    std::function<void()> keyboardLeft_;
    std::function<void()> cardPlaced_;
    // On the shown card: whether it held the keyboard last, even after a field that stopped taking
    // input dropped it to nothing.
    Glib::RefPtr<Gtk::EventControllerFocus> keyboard_;
    bool cardHeldKeyboard_ = false;
};

}  // namespace velmo
