#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/trays/tray_layer.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/motion.hpp"
#include "ui/observation/observable.hpp"
#include "ui/trays/tray_placement.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace Gtk {
class GestureClick;
}

namespace velmo {

class FrameAnimator;

// What one window's trays bring to its tray host: which tray is open and its view, where it
// stands, and what a press beside it does. The inbox, the settings and the composer each have one.
// Main thread only.
class TrayHostPolicy {
public:
    // How this window's trays meet the pointer, the keyboard and the clock.
    struct Manner {
        // A closing tray eases out with this.
        const Animation* closing = &Motion::exit();
        // A switched tray plays its removal as a closed one does, rather than going at once.
        bool switchingPlaysRemoval = false;
        // An open tray without a view still catches presses beside it while its control is marked.
        bool catchesWithoutView = false;
        // On closing, the keyboard goes back where it was before the first of the trays shown in a row.
        bool returnsFocus = false;
        // A view that took the keyboard itself keeps it there.
        bool keepsViewsFocus = false;
        // The layer is a keyboard form: the window's monitor leaves its plain keys to the tray.
        bool isKeyboardForm = true;
    };

    // A tray just opened: its view (none where it has nothing to show) and how it behaves.
    struct Opened {
        std::unique_ptr<Gtk::Widget> view;
        // Whether the model's open tray is still this one; the tray value is the view's identity.
        std::function<bool()> isOpen;
        // Appears and goes at once, takes no keyboard and lets presses beside it through to the
        // content under the layer.
        bool isPassive = false;
    };

    // What the host is told by the model through the policy's subscriptions.
    struct Calls {
        // The open tray may have changed.
        std::function<void()> trayChanged;
        // Only where the tray stands may have changed.
        std::function<void()> moved;
        // The open tray's view is out of date and is made again.
        std::function<void()> remake;
    };

    virtual ~TrayHostPolicy() = default;

    [[nodiscard]] virtual Manner manner() const { return {}; }
    [[nodiscard]] virtual std::vector<Subscription> observe(Calls calls) = 0;
    [[nodiscard]] virtual bool hasOpenTray() const = 0;
    // Makes the view of the open tray; only while one is open.
    [[nodiscard]] virtual Opened open() = 0;
    // The rectangle the open tray stands by, in `layer`'s coordinates, looked for in `content`
    // (none before the host has content); none where it has no place.
    [[nodiscard]] virtual std::optional<Rect> source(Gtk::Widget* content, Gtk::Widget& layer) const = 0;
    // Before the view is measured for a place by `source` in a layer of `host` size.
    virtual void beforeMeasure(Gtk::Widget& /*view*/, const Rect& /*source*/, Size /*host*/) {}
    [[nodiscard]] virtual TrayPlacement::Placed place(const Rect& source, Size tray, Size host) const = 0;
    // The tray was placed at `frame`, in the window's coordinates.
    virtual void placed(const Rect& /*frame*/) {}
    // A press beside the drawn tray.
    virtual void dismiss() = 0;
    // Hands the keyboard to the view's own choice; false leaves it to the host, which focuses the
    // view or its first control.
    [[nodiscard]] virtual bool focusInside(Gtk::Widget& /*view*/) { return false; }
};

// The layer over a window's content where its open tray is drawn, beside its trigger or control
// as the policy places it, at every layout. While a tray is drawn the whole layer catches the
// pointer (a passive tray's excepted): a press beside the tray is only the policy's dismissal and
// never reaches the content. With no tray drawn (none open, or one without a place) the layer takes
// nothing and clicks reach the content. It makes the tray's view only when the open tray changes,
// and moves the keyboard into it once it is in place. An opening tray fades in growing from its
// anchor (a plain fade under reduced motion); a closing one fades out, at once when closed without
// animation; a switched one goes at once unless the policy plays its removal. Main thread only.
class TrayHost : public Glib::ExtraClassInit, public TrayLayer {
public:
    explicit TrayHost(std::unique_ptr<TrayHostPolicy> policy);
    ~TrayHost() override;
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Where the triggers are looked for: the content under the layer. It stays the caller's and
    // must outlive the host or be taken away first.
    void setContent(Gtk::Widget* content);

    [[nodiscard]] TrayHostPolicy& policy() const noexcept { return *policy_; }
    // The view of the open tray; none when no tray is open or it has no view.
    [[nodiscard]] Gtk::Widget* trayView() const noexcept;
    // The closing tray's view while it fades out; none otherwise.
    [[nodiscard]] Gtk::Widget* leavingView() const noexcept;
    // Whether the open tray is drawn: it has a view and a place.
    [[nodiscard]] bool isShowingTray() const noexcept;
    // Whether the layer catches the pointer now.
    [[nodiscard]] bool catchesPointer() const noexcept;
    // Where the open tray's view was placed last, in the layer's coordinates.
    [[nodiscard]] std::optional<Gdk::Rectangle> trayArea() const noexcept;
    [[nodiscard]] std::optional<TrayPlacement::Placed> placement() const;
    // How the shown tray comes and goes; none without one.
    [[nodiscard]] std::optional<Transition> transition() const;
    // How many tray views were made.
    [[nodiscard]] int contentBuilds() const noexcept { return builds_; }

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;
    [[nodiscard]] bool needsPlacing() const override;

private:
    struct Shown;

    // GTK's focus move on the layer: while the keyboard is in a drawn tray, Tab goes round it.
    static gboolean focusMove(GtkWidget* layer, GtkDirectionType direction);
    static void classInit(void* klass, void* data);

    void trayChanged();
    void remake();
    void place(Shown& shown, int width, int height);
    void drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving);
    void retire(std::unique_ptr<Shown> shown);
    void focusTray();
    // A tray closing or giving way to another lets go of the keyboard before its view goes; a
    // closing one that `givesBack` hands it to where it was before the trays.
    void releaseKeyboard(Shown& leaving, bool givesBack);

    std::unique_ptr<TrayHostPolicy> policy_;
    TrayHostPolicy::Manner manner_;
    Gtk::Widget* content_ = nullptr;
    std::unique_ptr<Shown> shown_;
    std::unique_ptr<Shown> leaving_;
    IdleRelease<Shown> retired_;
    Glib::RefPtr<Gtk::GestureClick> catcher_;
    std::vector<Subscription> subscriptions_;
    sigc::connection focusing_;
    int builds_ = 0;
};

}  // namespace velmo
