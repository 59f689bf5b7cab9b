#pragma once
#include <gtkmm/gestureclick.h>
#include <sigc++/connection.h>

#include <chrono>
#include <cstddef>
#include <functional>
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
// ranking. Given a `settle`, the host builds the panel and its list's places ahead, hidden, once
// `settle` runs what it is handed (the window: after the first thread row and the start's own
// work), and lays them out once without drawing them (GTK styles a widget only once it is shown),
// so that the first opening costs what a later one does. While open, a change of the
// inbox's sidebar rebuilds the results quietly. Main thread only.
class CommandPaletteHost : public TrayLayer {
public:
    // Runs the building ahead once the start is done with the main loop.
    using Settle = std::function<void(std::function<void()>)>;
    // The places made ahead: every header and command of the practice mailbox's full list, and
    // room for an account's labels and spaces more. An opening that lists more makes the rest.
    static constexpr std::size_t kPlacesAhead = 128;
    // The longest one idle turn of building ahead runs: well within a frame.
    static constexpr std::chrono::microseconds kSliceBudget{3000};
    // The places shown for each frame that lays the hidden panel out ahead: styling and measuring
    // them costs that frame a few milliseconds.
    static constexpr std::size_t kPlacesLaidOutPerFrame = 16;

    // The window's: `kSettleTime` after the frame that drew the first thread row (or two seconds
    // after the call where none is drawn), when the reading pane's web views have started.
    static constexpr std::chrono::milliseconds kSettleTime{1000};
    [[nodiscard]] static Settle afterTheStart();

    CommandPaletteHost(std::shared_ptr<CommandPaletteModel> palette, std::shared_ptr<InboxModel> inbox,
                       Settle settle = {});
    ~CommandPaletteHost() override;
    CommandPaletteHost(const CommandPaletteHost&) = delete;
    CommandPaletteHost& operator=(const CommandPaletteHost&) = delete;

    // The panel while the palette is open; none otherwise.
    [[nodiscard]] CommandPaletteView* view() const noexcept;
    // The panel, hidden or shown, once it is made.
    [[nodiscard]] CommandPaletteView* madeView() const noexcept { return view_.get(); }
    // Builds the panel and up to `kPlacesAhead` places of its list, hidden, on the main loop's idle
    // turns, a slice of at most `kSliceBudget` a turn, then lays them out in the frames that follow,
    // `kPlacesLaidOutPerFrame` a frame, never drawn (where the host is not on screen, the layout is
    // left to the opening); an opening meanwhile takes over.
    void buildAhead();
    // Whether building or laying out ahead has turns left to run.
    [[nodiscard]] bool isBuildingAhead() const noexcept { return ahead_.connected() || layingOut_; }

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    [[nodiscard]] bool needsPlacing() const override { return false; }

private:
    void openChanged();
    void makeView(bool shown);
    bool buildAheadSlice();
    void layOutAheadTurn();
    void endLayingOutAhead();

    std::shared_ptr<CommandPaletteModel> palette_;
    std::shared_ptr<InboxModel> inbox_;
    std::unique_ptr<CommandPaletteView> view_;
    Glib::RefPtr<Gtk::GestureClick> backdrop_;
    std::vector<Subscription> subscriptions_;
    sigc::connection ahead_;
    // Laying out ahead: the panel is visible, undrawn, and the next turn follows each frame's layout.
    bool layingOut_ = false;
    sigc::connection layOutTurn_;
    // Where the keyboard was before the palette opened, to go back to as it closes.
    GWeakRef keyboardBefore_;
    // Tells the settled work whether the host is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo
