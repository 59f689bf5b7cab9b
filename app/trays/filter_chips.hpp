#pragma once
#include <gtkmm/box.h>

#include <array>
#include <functional>
#include <memory>

#include "app/design/sideways_strip.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/derived.hpp"
#include "ui/trays/filter_chip_row.hpp"

namespace velmo {

class InboxSearch;
class StyledButton;

// The row of toggle chips above the thread list: the leading (search) chip's place, then the
// account, Unread, Needs reply, Has attachment and From chips of `filterChips`, each a toggle
// button in the chip look, pressed while its filter is in force. It keeps no state: it follows
// one value of the chips the search and the query ask for, and a click calls one operation of the
// search (or shows all accounts), its changes made without animation. The chips stay on one line
// that scrolls sideways where the column is too narrow for them, and the row is one group
// "Filters" for assistive technologies. The From chip anchors the sender tray. Main thread only.
class FilterChips : public SingleChildWidget {
public:
    // Moves the list to all accounts; the inbox installs it. Without it the account chip does
    // nothing outside a search.
    using ShowAllAccounts = std::function<void()>;

    explicit FilterChips(std::shared_ptr<InboxSearch> search, ShowAllAccounts showAllAccounts = {});
    ~FilterChips() override;

    // Where the search chip, or the search-scope chip while a search runs, stands.
    [[nodiscard]] Gtk::Box& leadingSlot() noexcept { return leading_; }
    // The chip of that kind; hidden while the row does not show it.
    [[nodiscard]] StyledButton& chip(FilterChipKind kind) noexcept;
    [[nodiscard]] SidewaysStrip& strip() noexcept { return scroller_; }

private:
    struct Chip;
    void refresh();
    void perform(FilterChipAction action);

    std::shared_ptr<InboxSearch> search_;
    ShowAllAccounts showAllAccounts_;
    Derived<std::vector<FilterChip>> faces_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box leading_{Gtk::Orientation::HORIZONTAL, 8};
    std::array<std::unique_ptr<Chip>, 5> chips_;
    SidewaysStrip scroller_{row_, "Filters"};
    Subscription facesChange_;
};

}  // namespace velmo
