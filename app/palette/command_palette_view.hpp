#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/listview.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/palette/hint_row.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/palette/palette_hover.hpp"

namespace velmo {

class CommandPaletteModel;
class PaletteRow;
class TrayField;

// The command palette's panel: the search field bound to the model's query, the results as one
// list view over headers and commands at fixed heights (28 and 38, so it is sized and scrolled by
// arithmetic, never by measuring), or the no-match line, and a footer of key hints, on the raised
// tray surface. Assistive technologies meet a modal dialog "Command palette" holding the field and
// the list "Results"; the footer is not read. It installs no key handling: the window's monitor
// routes the keys to the model. A keyboard move gives the row it reaches the keyboard focus, and a
// change of the query gives it back to the field. Made by the host at the first opening and shown again at each
// next one, when its pointer and keyboard-move state start afresh. Main thread only.
class CommandPaletteView : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    static constexpr const char* kPrompt = "Space, account or command";

    CommandPaletteView(std::shared_ptr<CommandPaletteModel> palette, double listMaxHeight);
    ~CommandPaletteView() override;
    CommandPaletteView(const CommandPaletteView&) = delete;
    CommandPaletteView& operator=(const CommandPaletteView&) = delete;

    // The tallest the results may grow; the host works it out from the window's height.
    void setListMaxHeight(double height);
    [[nodiscard]] double listHeight() const noexcept { return listHeight_; }

    [[nodiscard]] TrayField& field() noexcept { return *field_; }
    [[nodiscard]] Gtk::ListView& list() noexcept { return list_; }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    [[nodiscard]] const Gtk::Label& noMatch() const noexcept { return noMatch_; }
    // The footer's caps and words in order, as shown now.
    [[nodiscard]] std::vector<std::string> footerTexts() const;
    // The row bound to the command now; none while the list has not made it.
    [[nodiscard]] PaletteRow* rowOf(const std::string& commandID) const;
    // While the palette is closed, has the list make one more place (its row and the list's
    // widget around it), out of sight, and the footer its caps, so that an opening listing up to
    // `places` headers and commands makes none; false once that many are made or while open.
    bool makePlaceAhead(std::size_t places);
    // Ahead of the first opening, while the palette is closed: the panel shows every part it may
    // need (the no-match line, the list as tall as it may grow, the footer's caps) for the host to
    // lay it out but never draw it, so that GTK styles and measures its widgets before an opening
    // must; meanwhile it is hidden from assistive technologies and takes no keyboard.
    void beginLayingOutAhead();
    // Shows up to `count` more of the places made in full (a header and a row with its key cap);
    // false when every place was shown.
    bool showPlacesAhead(std::size_t count);
    // Back to what the panel showed before; the places stay as shown until an opening binds them.
    void endLayingOutAhead();
    [[nodiscard]] bool isLayingOutAhead() const noexcept { return layingOutAhead_; }
    // The places the list has made since the panel was, each a header and a row.
    [[nodiscard]] std::size_t placesMade() const noexcept { return slots_.size(); }
    // The row of the place made `place`th, whatever it shows now.
    [[nodiscard]] const PaletteRow& placeRow(std::size_t place) const;
    // Where the pointer is over a row, in window coordinates: real movement highlights the row.
    void pointerOverRow(const std::string& commandID, Point location);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    struct Item {
        std::optional<std::size_t> section;  // a header
        std::optional<PaletteCommand> command;
    };
    class Slot;

    void sectionsChanged();
    void refreshHighlight();
    void scrollToHighlight();
    void keyboardToHighlight();
    [[nodiscard]] bool rowHasKeyboard() const;
    void resizeList();
    void buildFooter(bool hasResults);
    void choose(const PaletteCommand& command);
    void notePointerAtRest();
    void keepStillPointerFromTheList();

    std::shared_ptr<CommandPaletteModel> palette_;
    double listMaxHeight_;
    double listHeight_ = 0;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 4};
    std::unique_ptr<TrayField> field_;
    Gtk::Label noMatch_;
    Gtk::ScrolledWindow scroller_;
    // Every slot the list was given, in its widgets or kept for its next ones; declared before
    // the list, which lets go of them as it goes.
    std::vector<std::unique_ptr<Slot>> slots_;
    Gtk::ListView list_;
    Glib::RefPtr<Gtk::StringList> items_;
    std::vector<Item> shown_;
    std::vector<PaletteSection> sections_;
    std::vector<Slot*> bound_;
    HintRow footer_;
    std::optional<bool> footerHasResults_;
    PaletteHover hover_;
    std::optional<Point> lastMotion_;
    std::optional<std::string> lastHighlight_;
    std::vector<Subscription> subscriptions_;
    bool layingOutAhead_ = false;
    std::size_t placesShownAhead_ = 0;
    // What the panel showed before it was laid out ahead: the no-match line and the list.
    std::pair<bool, bool> shownBeforeAhead_{true, true};
};

}  // namespace velmo
