#pragma once
#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace velmo {
class KeyHint;
class StyledButton;
}  // namespace velmo

namespace velmo::detail {

// The reply card's draft commands in their four variants, widest first: it is as wide as the
// first variant wants and as narrow as the last, and at each layout shows the first variant whose
// natural width fits, the last when none does. Only the shown variant is drawn and picked.
class SiteCommands : public Gtk::Widget {
public:
    SiteCommands();
    ~SiteCommands() override;

    [[nodiscard]] std::size_t shown() const noexcept { return shown_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    struct Variant {
        Gtk::Box row{Gtk::Orientation::HORIZONTAL, 8};
        std::vector<std::unique_ptr<Gtk::Widget>> parts;  // labels and caps, kept for the buttons
        std::vector<std::unique_ptr<StyledButton>> buttons;
    };
    std::array<std::unique_ptr<Variant>, 4> variants_;
    std::size_t shown_ = 0;
};

}  // namespace velmo::detail
