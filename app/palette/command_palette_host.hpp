#pragma once
#include <gtkmm/gestureclick.h>

#include <memory>
#include <vector>

#include "app/trays/tray_layer.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class CommandPaletteModel;
class CommandPaletteView;
class InboxModel;

// The layer over the main window's content where the command palette shows while the model is
// open: a backdrop over the whole area that dims nothing and is not read by assistive technology,
// whose click closes the palette without animation, and the panel centred 96 pt below the top,
// inset 24 at the sides and at most 560 wide, whose list grows to
// min(max(H − 200, 114), 361). The panel comes and goes at once; its frame in the content's
// coordinates goes to the model for the key monitor's click test. The panel is made at the first
// opening and kept, hidden, between openings: building its rows cost an opening many times its
// ranking. While open, a change of the inbox's sidebar rebuilds the results quietly. Main thread only.
class CommandPaletteHost : public TrayLayer {
public:
    CommandPaletteHost(std::shared_ptr<CommandPaletteModel> palette, std::shared_ptr<InboxModel> inbox);
    ~CommandPaletteHost() override;
    CommandPaletteHost(const CommandPaletteHost&) = delete;
    CommandPaletteHost& operator=(const CommandPaletteHost&) = delete;

    // The panel while the palette is open; none otherwise.
    [[nodiscard]] CommandPaletteView* view() const noexcept;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    [[nodiscard]] bool needsPlacing() const override { return false; }

private:
    void openChanged();

    std::shared_ptr<CommandPaletteModel> palette_;
    std::shared_ptr<InboxModel> inbox_;
    std::unique_ptr<CommandPaletteView> view_;
    Glib::RefPtr<Gtk::GestureClick> backdrop_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
