#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/list_states.hpp"

namespace velmo {

class FrameAnimator;
class KeyHint;
class MarkView;
class MorphingTextView;
class StyledButton;

// Draws its child scaled about the child's centre.
class ScaledHolder : public SingleChildWidget {
public:
    void setScale(double scale);
    [[nodiscard]] double scale() const noexcept { return scale_; }

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    double scale_ = 1;
};

// A list with nothing to show: the title, an optional detail and action, and optionally the brand
// mark as a stamp that lands the first time the view appears. Main thread only.
class EmptyStateView : public Gtk::Box {
public:
    struct Stamp {
        bool lands = false;
        // Called as the landing starts.
        std::function<void()> onLanded;
    };

    // `reduced`: the desktop's reduce-motion setting.
    EmptyStateView(std::string title, std::optional<std::string> detail, std::optional<std::string> actionTitle,
                   std::function<void()> action, std::optional<Stamp> stamp, bool reduced);
    ~EmptyStateView() override;

    [[nodiscard]] const std::optional<StampLanding>& landing() const noexcept { return landing_; }
    // Absent when the view shows no stamp or no button.
    [[nodiscard]] ScaledHolder* stamp() noexcept { return stampHolder_.get(); }
    [[nodiscard]] StyledButton* actionButton() noexcept { return button_.get(); }

private:
    void land();
    void showLook(double progress, double startScale);

    std::optional<Stamp> stampValue_;
    std::optional<StampLanding> landing_;
    bool reduced_;
    std::function<void()> action_;
    std::unique_ptr<MarkView> mark_;
    std::unique_ptr<ScaledHolder> stampHolder_;
    std::unique_ptr<FrameAnimator> landingAnimator_;
    Gtk::Box texts_;
    Gtk::Label title_;
    Gtk::Label detail_;
    std::unique_ptr<StyledButton> button_;
};

// The loading placeholder: nine rows of bars that appear after a short wait and then breathe.
// One element to assistive technologies, "Getting your mail". Main thread only.
class SkeletonList : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    // Calls its function once `seconds` have passed, unless the returned connection is cut first.
    using Delay = std::function<sigc::connection(double seconds, std::function<void()>)>;
    // The main loop's timer.
    [[nodiscard]] static Delay mainLoopDelay();

    SkeletonList(bool reduced, const Delay& delay = mainLoopDelay());
    ~SkeletonList() override;

    [[nodiscard]] const SkeletonPhase& phase() const noexcept { return phase_; }
    // The opacity drawn now (moving while it breathes).
    [[nodiscard]] double shownOpacity() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void show();

    bool reduced_;
    SkeletonPhase phase_;
    sigc::connection wait_;
    std::unique_ptr<FrameAnimator> breathing_;
};

// Loading failed: the assurance and a retry button, which cannot be pressed while retrying. The
// button's hint shows the Enter key; the view binds no key itself. Main thread only.
class FailedStateView : public Gtk::Box {
public:
    // The words of a failure other than the load's own, and its button's at rest and at work.
    struct Words {
        std::string headline;
        std::string assurance;
        std::string action;
        std::string busyAction;
    };

    FailedStateView(bool isRetrying, std::function<void()> retry, std::optional<Words> words = std::nullopt);
    ~FailedStateView() override;

    void setRetrying(bool isRetrying);
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] const MorphingTextView& buttonText() const noexcept { return *text_; }
    [[nodiscard]] const KeyHint& keyHint() const noexcept { return *hint_; }

private:
    std::function<void()> retry_;
    Words words_;
    Gtk::Box messages_;
    Gtk::Label headline_;
    Gtk::Label assurance_;
    Gtk::Box label_;
    std::unique_ptr<MorphingTextView> text_;
    std::unique_ptr<KeyHint> hint_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
