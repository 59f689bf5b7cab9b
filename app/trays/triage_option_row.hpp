#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/control_surface.hpp"
#include "app/gtk/capped_width.hpp"
#include "ui/design/color_token.hpp"
#include "ui/triage/triage_option.hpp"

namespace velmo {

class KeyHint;
class SymbolView;

// One choosable row of the snooze, add-to-space or failure tray: the option's icon or glyph, its
// title (cut past 264 points), its detail at the trailing end and its key cap, on the "selected"
// ground while highlighted. The keys work through the inbox model; the row takes the keyboard
// focus only as a keyboard step highlights it, so that a screen reader, which follows the focus,
// reads it. The pointer entering it calls `hover`, a click anywhere in its rounded shape `choose`,
// as do Space and Return while it has the keyboard.
// One button for assistive technologies, named by the title and the detail, selected while
// highlighted. It holds no state of its own: the tray shows it again at every model change.
// Main thread only.
class TriageOptionRow : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    // The key cap of the highlighted row where the option has no key of its own.
    static constexpr const char* returnKey = "Enter";
    static constexpr double titleCap = 264;

    TriageOptionRow(TriageOption option, bool isHighlighted, bool showsReturnHint, double radius,
                    std::function<void()> choose, std::function<void()> hover);
    ~TriageOptionRow() override;

    // The same row showing another option or highlight.
    void show(TriageOption option, bool isHighlighted);

    [[nodiscard]] const TriageOption& option() const noexcept { return option_; }
    [[nodiscard]] bool isHighlighted() const noexcept { return isHighlighted_; }
    void takeKeyboard();
    // The parts, for those who check what is drawn: none where the row shows no such part.
    [[nodiscard]] SymbolView* symbol() const noexcept;
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    [[nodiscard]] Gtk::Label* detailLabel() noexcept;
    [[nodiscard]] KeyHint* keyCap() const noexcept { return keyCap_.get(); }
    // The colour the symbol is drawn in; none without a symbol.
    [[nodiscard]] std::optional<ColorToken> symbolColor() const noexcept { return symbolColor_; }

protected:
    bool contains_vfunc(double x, double y) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void refresh();

    TriageOption option_;
    bool isHighlighted_;
    bool showsReturnHint_;
    double radius_;
    std::function<void()> choose_;
    std::function<void()> hover_;
    ControlSurface surface_;
    Gtk::Box parts_{Gtk::Orientation::HORIZONTAL, 12};
    std::unique_ptr<SymbolView> symbol_;
    std::optional<ColorToken> symbolColor_;
    CappedWidth titleCapped_{titleCap, CappedWidth::Placement::leading};
    Gtk::Label title_;
    Gtk::Box spacer_;
    Gtk::Label detail_;
    std::unique_ptr<KeyHint> keyCap_;
};

// The option rows of a tray in their box: rows are kept while the options keep their ids, so a row
// under the pointer survives a change of highlight; otherwise new rows are made, and the old ones
// are destroyed once the main loop is idle, since a click on one may be what removed it.
class TriageOptionRows {
public:
    using MakeRow = std::function<std::unique_ptr<TriageOptionRow>(TriageOption option, int index, bool isHighlighted)>;

    explicit TriageOptionRows(Gtk::Box& box) : box_(box) {}
    ~TriageOptionRows();
    TriageOptionRows(const TriageOptionRows&) = delete;
    TriageOptionRows& operator=(const TriageOptionRows&) = delete;

    void show(std::vector<TriageOption> options, int highlight, const MakeRow& make);
    [[nodiscard]] const std::vector<std::unique_ptr<TriageOptionRow>>& rows() const noexcept { return rows_; }

private:
    Gtk::Box& box_;
    std::vector<std::unique_ptr<TriageOptionRow>> rows_;
    std::vector<std::unique_ptr<TriageOptionRow>> leftRows_;
    sigc::connection clearing_;
};

// One of the add-to-space tray's two switches ("Always for this sender", "Always for this
// domain"): a check mark that shows only while on, the title (medium while on, with room kept for
// the medium form so nothing moves), the address or domain cut in the middle past 192 points, and
// the key cap. It never takes the keyboard focus; a click anywhere in its rounded shape calls
// `toggle`, and so do `gtk_widget_activate` and the "switch.toggle" action an assistive technology
// runs. One switch for assistive technologies, named by the title and the value, checked while
// on, described by its key ("Key F"). Main thread only.
// Not a `Gtk::Switch` or `Gtk::CheckButton`: the whole row is the switch, and both stock ones take
// the keyboard focus, which the tray keeps on its field while the model's keys move the highlight.
class AlwaysToggleRow : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    static constexpr double valueCap = 192;

    AlwaysToggleRow(std::string title, std::string value, std::string key, bool isOn, double radius,
                    std::function<void()> toggle);
    ~AlwaysToggleRow() override;

    void show(std::string value, bool isOn);

    [[nodiscard]] bool isOn() const noexcept { return isOn_; }
    [[nodiscard]] const std::string& value() const noexcept { return value_; }
    [[nodiscard]] SymbolView& checkMark() noexcept { return *check_; }
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& valueLabel() noexcept { return valueLabel_; }
    [[nodiscard]] KeyHint& keyCap() noexcept { return *keyCap_; }

protected:
    bool contains_vfunc(double x, double y) const override;

private:
    void refresh();

    std::string titleText_;
    std::string value_;
    std::string key_;
    bool isOn_;
    double radius_;
    std::function<void()> toggle_;
    ControlSurface surface_;
    Gtk::Box parts_{Gtk::Orientation::HORIZONTAL, 12};
    std::unique_ptr<SymbolView> check_;
    Gtk::Label title_;
    CappedWidth valueCapped_{valueCap, CappedWidth::Placement::leading};
    Gtk::Label valueLabel_;
    Gtk::Box spacer_;
    std::unique_ptr<KeyHint> keyCap_;
};

}  // namespace velmo
