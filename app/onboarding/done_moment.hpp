#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <array>
#include <memory>
#include <optional>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "ui/design/animation.hpp"

namespace velmo {

class OnboardingModel;

// When the done moment's rows land and when it finishes, in seconds after it is shown: the rows
// one after another 0.09 s apart (all at once with reduced motion), then a pause of 1.4 s, each
// stretched by the moment slowdown.
struct DoneDeal {
    static constexpr int count = 3;
    static constexpr double interval = 0.09;
    static constexpr double pause = 1.4;

    bool reduceMotion = false;
    double slowdown = 1;

    [[nodiscard]] double landing(int row) const noexcept { return reduceMotion ? 0 : row * interval * slowdown; }
    [[nodiscard]] double completion() const noexcept {
        return reduceMotion ? pause * slowdown : (count * interval + pause) * slowdown;
    }
    // How many rows have been dealt by then.
    [[nodiscard]] int dealtAt(double elapsed) const noexcept;
    // How a dealt row moves in: the moment spring, or the short ease-out with reduced motion.
    [[nodiscard]] Animation rowAnimation() const noexcept;
};

// One stack row of the deal as drawn in a frame.
struct DealtRowLook {
    double offset = 0;  // points, upwards negative
    double scale = 1;
    double opacity = 0;

    // Row `row` `elapsed` seconds after it was dealt (none: not yet dealt).
    [[nodiscard]] static DealtRowLook of(int row, std::optional<double> elapsed, const DoneDeal& deal) noexcept;
};

// The last screen of the first run: "Your inbox is ready", the three stacks dealt onto the screen
// like cards, and the button that opens the inbox. After the deal and a pause it finishes the
// onboarding by itself; the button finishes it at once. The deal runs on the frame clock from the
// moment it is shown and stops for good when it is taken off screen. Main thread only.
class DoneMoment : public Gtk::Box {
public:
    // `followsFrameClock` false leaves the time to `advanceTo`, for a virtual frame clock.
    DoneMoment(OnboardingModel& onboarding, bool reduceMotion, bool followsFrameClock = true);
    ~DoneMoment() override;
    DoneMoment(const DoneMoment&) = delete;
    DoneMoment& operator=(const DoneMoment&) = delete;

    // The deal at `seconds` on the frame clock; the first call after the moment is shown starts it.
    void advanceTo(double seconds);

    [[nodiscard]] int dealt() const noexcept { return dealt_; }
    [[nodiscard]] const DealtRowLook& rowLook(int row) const { return looks_.at(static_cast<std::size_t>(row)); }
    [[nodiscard]] bool hasCompleted() const noexcept { return completed_; }
    [[nodiscard]] StyledButton& openButton() noexcept { return *button_; }

protected:
    void on_map() override;
    void on_unmap() override;

private:
    class Stacks;

    OnboardingModel& onboarding_;
    DoneDeal deal_;
    bool followsFrameClock_;
    std::optional<double> shownAt_;
    bool cancelled_ = false;
    bool completed_ = false;
    int dealt_ = 0;
    std::array<DealtRowLook, DoneDeal::count> looks_{};
    unsigned tickId_ = 0;

    Gtk::Box heading_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label title_;
    Gtk::Label line_;
    std::unique_ptr<Stacks> stacks_;
    Gtk::Box buttonLabel_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label buttonTitle_;
    KeyHint enterKey_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
