#pragma once
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/composer/composer_tray_content.hpp"
#include "app/gtk/idle_release.hpp"
#include "app/trays/tray_layer.hpp"
#include "ui/composer/composer_tray.hpp"
#include "ui/composer/composer_tray_placement.hpp"
#include "ui/design/motion.hpp"
#include "ui/observation/observable.hpp"

namespace Gtk {
class GestureClick;
}

namespace velmo {

class ComposerModel;
class FrameAnimator;

// The layer over the window's content where the composer model's open tray is drawn beside the
// control marked as its anchor (`composerAnchor`), placed by `ComposerTrayPlacement` at every
// layout and kept inside the window; a tray whose control is not on screen is not drawn. While a
// tray other than the suggestions is drawn the whole layer catches the pointer, and a press beside
// the panel only dismisses it; beside the suggestions, presses reach the composer under the layer.
// The tray value is the panel's identity: another value replaces it, the old panel leaving as a
// closing one does. An opening tray fades in growing from the corner of its anchor's quarter (a
// plain fade under reduced motion, nothing for the suggestions); a closing one fades out over
// 0.15 s, at once when closed without animation.
// Main thread only.
class ComposerTrayHost : public TrayLayer {
public:
    explicit ComposerTrayHost(std::shared_ptr<ComposerModel> model, RewriteTrayMaker makeRewrite = {});
    ~ComposerTrayHost() override;
    ComposerTrayHost(const ComposerTrayHost&) = delete;
    ComposerTrayHost& operator=(const ComposerTrayHost&) = delete;

    // Where the anchors are looked for: the content under the layer. It stays the caller's and must
    // outlive the host or be taken away first.
    void setContent(Gtk::Widget* content);

    // The open tray's panel; none when no tray is open.
    [[nodiscard]] Gtk::Widget* panel() const noexcept;
    [[nodiscard]] ComposerTrayContent* content() const noexcept;
    // The panel playing its removal; none otherwise.
    [[nodiscard]] Gtk::Widget* leavingPanel() const noexcept;
    // Whether the open tray is drawn: its anchor is on screen.
    [[nodiscard]] bool isShowingTray() const noexcept;
    // How the shown panel comes and goes; none without one.
    [[nodiscard]] std::optional<Transition> transition() const;
    [[nodiscard]] std::optional<ComposerTrayPlacement::Placed> placement() const;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;
    [[nodiscard]] bool needsPlacing() const override;

private:
    struct Shown;

    void trayChanged();
    [[nodiscard]] std::optional<Rect> anchorRect() const;
    void place(Shown& shown, int width, int height);
    void drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving);
    void retire(std::unique_ptr<Shown> shown);

    std::shared_ptr<ComposerModel> model_;
    RewriteTrayMaker makeRewrite_;
    Gtk::Widget* content_ = nullptr;
    std::unique_ptr<Shown> shown_;
    std::unique_ptr<Shown> leaving_;
    IdleRelease<Shown> retired_;
    Glib::RefPtr<Gtk::GestureClick> catcher_;
    std::vector<Subscription> subscriptions_;
    sigc::connection focusing_;
};

}  // namespace velmo
