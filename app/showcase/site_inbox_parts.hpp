#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/showcase/site_parts.hpp"

namespace velmo {

class InboxModel;
class KeyHint;
class SearchChip;
class SearchScopeChipView;
class SiteFieldText;
class StyledButton;
class TextWell;
class TrayPanel;
class TriageOptionRow;
namespace detail {
class SiteGround;
class SiteRing;
}  // namespace detail

// The pictures of the inbox's parts for the product site. Each reads the live inbox model through
// its observation and shows its state again when it changes; none of their buttons does anything.
// No view of the application makes them. Main thread only.

// The undo pill: a still ring of `remaining`, what was done and Undo with its "Ctrl+Z" cap.
class SiteUndoPill : public PillFrame {
public:
    explicit SiteUndoPill(SiteParts::UndoPill pill);
    ~SiteUndoPill() override;

    [[nodiscard]] const detail::SiteRing& ring() const noexcept { return *ring_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] UndoButton& undoButton() noexcept { return undo_; }

private:
    std::unique_ptr<detail::SiteRing> ring_;
    Gtk::Label title_;
    UndoButton undo_;
};

// The search field: the search icon, the search's text or the scope's prompt, and "Esc", in a
// text well drawn as focused.
class SiteSearchField : public SingleChildWidget {
public:
    explicit SiteSearchField(std::shared_ptr<InboxModel> model);
    ~SiteSearchField() override;

    [[nodiscard]] SiteFieldText& field() noexcept { return *field_; }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<Gtk::Widget> icon_;
    std::unique_ptr<SiteFieldText> field_;
    std::unique_ptr<KeyHint> escape_;
    std::unique_ptr<TextWell> well_;
    std::vector<Subscription> subscriptions_;
};

// The filter chips: the search chip, or the scope chips while searching, then the filters' chips.
class SiteFilterChips : public SingleChildWidget {
public:
    explicit SiteFilterChips(std::shared_ptr<InboxModel> model);
    ~SiteFilterChips() override;

    // The chips after the leading one, in order.
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& chips() const noexcept { return chips_; }
    // What those chips show.
    [[nodiscard]] const std::vector<SiteParts::Chip>& shown() const noexcept { return shown_; }
    // The leading chip shown: the scope chips while a search runs, else the search chip.
    [[nodiscard]] bool showsScopeChips() const noexcept { return scopeSlot_.get_visible(); }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box searchSlot_;
    Gtk::Box scopeSlot_;
    std::unique_ptr<SearchChip> searchChip_;
    std::unique_ptr<SearchScopeChipView> scopeChip_;
    std::vector<std::unique_ptr<StyledButton>> chips_;
    std::vector<SiteParts::Chip> shown_;
    std::vector<Subscription> subscriptions_;
};

// The snooze tray: the time field showing `typed`, the hint for a text that names no time, the
// open tray's rows with the model's highlight, and the footer, framed as a tray.
class SiteSnoozeTray : public SingleChildWidget {
public:
    SiteSnoozeTray(std::shared_ptr<InboxModel> model, std::string typed);
    ~SiteSnoozeTray() override;

    [[nodiscard]] const std::vector<std::unique_ptr<TriageOptionRow>>& rows() const noexcept { return rows_; }
    [[nodiscard]] const Gtk::Label& hint() const noexcept { return hint_; }
    [[nodiscard]] const Gtk::Box& footer() const noexcept { return footer_; }
    [[nodiscard]] SiteFieldText& field() noexcept { return *field_; }
    [[nodiscard]] TrayPanel& panel() noexcept { return *panel_; }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    Gtk::Box* column_ = nullptr;  // the panel's content
    std::unique_ptr<SiteFieldText> field_;
    std::unique_ptr<detail::SiteGround> fieldGround_;
    Gtk::Label hint_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL, 4};
    std::vector<std::unique_ptr<TriageOptionRow>> rows_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<KeyHint> returnCap_;
    Gtk::Label footerTitle_;
    Gtk::Box footerSpacer_;
    std::unique_ptr<KeyHint> escapeCap_;
    std::unique_ptr<TrayPanel> panel_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
