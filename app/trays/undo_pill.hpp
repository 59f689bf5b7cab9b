#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/labels/label_undo_notice.hpp"

namespace velmo {

class CountdownRing;
class KeyHint;
class RollingText;
class StyledButton;

// The capsule the undo and failure pills share: a row of its parts, vertically centred 8 apart,
// `leading` points in from the leading edge and 4 from the trailing one, 36 high, on the raised
// tray surface with fully rounded ends. One container to assistive technologies, whose parts stay
// heard on their own. Main thread only.
class PillFrame : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    explicit PillFrame(double leading);
    ~PillFrame() override;

    [[nodiscard]] Gtk::Box& row() noexcept { return row_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Box row_;
};

// The Undo button of both undo pills: "Undo" and its key cap "Ctrl+Z" in the bar style, heard as
// "Undo" with the hint "Control Z". It only shows the key; the window's key handling owns it.
class UndoButton {
public:
    explicit UndoButton(std::function<void()> undo);
    ~UndoButton();
    UndoButton(const UndoButton&) = delete;
    UndoButton& operator=(const UndoButton&) = delete;

    void setUndo(std::function<void()> undo) { undo_ = std::move(undo); }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    std::function<void()> undo_;
    Gtk::Box label_;
    Gtk::Label title_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<StyledButton> button_;
};

// The offer to undo a triage action or a to-do change: its countdown ring, what was done (or, for
// an unsubscribe, the seconds left in words, redrawn at each whole second from its start) and the
// Undo button. A new offer id brings a new ring that starts again. Main thread only.
// Not an `AdwToast`: libadwaita 1.2's toast has one plain button label (no key cap), times out in
// whole seconds of its own from when it shows rather than at the offer's deadline, and shows one
// at a time at its overlay's foot, while the pill stacks with the selection bar in the triage bar.
class UndoPill : public PillFrame {
public:
    struct Offer {
        std::string id;
        std::string titleText;  // verbatim
        WallTime startedAt{};
        WallTime deadline{};
        bool countsDownInWords = false;
        std::function<void()> undo{};
    };

    // `reduceMotion`: the desktop's setting; the process-wide switch counts as well. The ring and
    // the words count on `uptime` from when an offer first shows, as its undo time does: a wall
    // clock set meanwhile neither stops nor jumps them.
    UndoPill(Offer offer, bool reduceMotion, Clock now = systemClock(), Uptime uptime = systemUptime());
    ~UndoPill() override;

    // The host's newer values; the ring stays while the id does.
    void update(Offer offer);

    [[nodiscard]] const Offer& offer() const noexcept { return offer_; }
    [[nodiscard]] CountdownRing& ring() noexcept { return *ring_; }
    [[nodiscard]] RollingText& title() noexcept { return *title_; }
    [[nodiscard]] UndoButton& undoButton() noexcept { return undo_; }

private:
    void showTitle(bool animated);
    void scheduleTick();
    // The wall time the countdown reads: the wall clock when the offer first showed, moved on by
    // `uptime_` since.
    [[nodiscard]] WallTime countdownNow() const { return shownAt_.at(uptime_()); }
    [[nodiscard]] Clock countdownClock() {
        return [this] { return countdownNow(); };
    }

    Offer offer_;
    bool reduceMotion_;
    Clock now_;
    Uptime uptime_;
    AnchoredWallTime shownAt_;
    std::unique_ptr<CountdownRing> ring_;
    std::unique_ptr<RollingText> title_;
    UndoButton undo_;
    sigc::connection tick_;
};

// The offer to undo a Gmail label action, for the settings' label screens: the ring to the
// receipt's deadline, the receipt's title cut in the middle, and Undo. The ring counts on `uptime`
// from when a receipt first shows, as its undo time does. Main thread only.
class LabelUndoPill : public PillFrame {
public:
    LabelUndoPill(LabelUndoNotice notice, std::function<void()> undo, Clock now = systemClock(),
                  Uptime uptime = systemUptime());
    ~LabelUndoPill() override;

    void update(LabelUndoNotice notice, std::function<void()> undo);

    [[nodiscard]] const LabelUndoNotice& notice() const noexcept { return notice_; }
    [[nodiscard]] CountdownRing& ring() noexcept { return *ring_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] UndoButton& undoButton() noexcept { return undo_; }

private:
    [[nodiscard]] Clock countdownClock() {
        return [this] { return shownAt_.at(uptime_()); };
    }

    LabelUndoNotice notice_;
    Clock now_;
    Uptime uptime_;
    AnchoredWallTime shownAt_;
    std::unique_ptr<CountdownRing> ring_;
    Gtk::Label title_;
    UndoButton undo_;
};

}  // namespace velmo
