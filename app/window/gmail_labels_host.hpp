#pragma once
#include <gtkmm/gestureclick.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/design/token_colors.hpp"
#include "app/gtk/idle_release.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class FrameAnimator;
class GmailLabelsCardView;
class GmailLabelsModel;
class OnboardingModel;
class SettingsModel;

// Wraps the main window's content and lays the Gmail labels card over it while the card
// condition holds: a review is open, the first run is not running and the settings are closed.
// Then the content is blurred by 18 under a backdrop of the base surface at 0.9 opacity that
// takes every click, it takes no click itself and assistive technologies do not meet it; the
// blur and the layer fade in and out together. With less transparency (the launch option, or the
// desktop's high contrast, which stands in for it here) there is no blur and the backdrop is opaque. The card takes the keyboard focus as it comes. A custom widget because it
// lays a layer of its own over content it does not own. Main thread only.
class GmailLabelsHost : public Gtk::Widget {
public:
    struct Models {
        std::shared_ptr<GmailLabelsModel> labels;
        std::shared_ptr<SettingsModel> settings{};      // none: the settings read as closed
        std::shared_ptr<OnboardingModel> onboarding{};  // none: the first run reads as inactive
        bool reducesTransparency = false;               // the launch option, besides the desktop's
        // The desktop's high contrast, which stands in for less transparency; read at each drawing.
        std::function<bool()> desktopReducesTransparency = [] { return currentAppearance().increasedContrast; };
    };

    explicit GmailLabelsHost(Models models);
    ~GmailLabelsHost() override;
    GmailLabelsHost(const GmailLabelsHost&) = delete;
    GmailLabelsHost& operator=(const GmailLabelsHost&) = delete;

    // The wrapped content stays its owner's and must outlive the host or be taken out first.
    void setContent(Gtk::Widget* content);
    // Told whenever the card condition turns, after the host has followed it.
    void onShownChanged(std::function<void(bool)> changed) { shownChanged_ = std::move(changed); }

    // The card condition now.
    [[nodiscard]] bool showsCard() const;
    // The card while it shows or fades out; none otherwise.
    [[nodiscard]] GmailLabelsCardView* card() const noexcept { return card_.get(); }
    [[nodiscard]] double backdropOpacity() const;
    // The content's blur now: it follows the layer's fade.
    [[nodiscard]] double blurRadius() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void follow();
    [[nodiscard]] bool reducesTransparency() const;
    void applyFade(double opacity);

    Models models_;
    Gtk::Widget* content_ = nullptr;
    std::unique_ptr<GmailLabelsCardView> card_;
    IdleRelease<GmailLabelsCardView> leaving_;
    bool isShown_ = false;
    double layerOpacity_ = 0;
    std::unique_ptr<FrameAnimator> fade_;
    Glib::RefPtr<Gtk::GestureClick> backdrop_;
    std::function<void(bool)> shownChanged_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
