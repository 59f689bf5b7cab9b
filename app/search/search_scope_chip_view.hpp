#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/inbox/inbox_search.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// The filter row's leading chip while a search is open: "In " and the place the search may be
// narrowed to, on (and selected for assistive technologies) while the search is narrowed to it,
// with the shortcut that does the same. A click widens a narrowed search to all mail or narrows it
// to the place, without animation. Hidden while the search offers no place. Follows one value of
// the chip; main thread only.
class SearchScopeChipView : public SingleChildWidget {
public:
    explicit SearchScopeChipView(std::shared_ptr<InboxSearch> search);
    ~SearchScopeChipView() override;
    SearchScopeChipView(const SearchScopeChipView&) = delete;
    SearchScopeChipView& operator=(const SearchScopeChipView&) = delete;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    // The chip shown now; none while hidden.
    [[nodiscard]] const std::optional<SearchScopeChip>& shown() const noexcept { return shown_; }
    // The key cap shown now; none without one.
    [[nodiscard]] const KeyHint* keyHint() const noexcept { return key_.get(); }

private:
    void refresh();

    std::shared_ptr<InboxSearch> search_;
    Derived<std::optional<SearchScopeChip>> chip_;
    Gtk::Box label_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label title_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<StyledButton> button_;
    std::optional<SearchScopeChip> shown_{};
    Subscription chipChange_;
};

}  // namespace velmo
