#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxSearch;
class KeyHint;
class StyledButton;

// The filter row's leading chip while no search is open: "Search" and the search shortcut's cap
// in the chip look, off. A click opens the search, without animation, and the search field takes
// the keyboard; the chip hides itself while a search is open. Follows the search; main thread only.
class SearchChip : public SingleChildWidget {
public:
    explicit SearchChip(std::shared_ptr<InboxSearch> search);
    ~SearchChip() override;
    SearchChip(const SearchChip&) = delete;
    SearchChip& operator=(const SearchChip&) = delete;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] const KeyHint& keyHint() const noexcept { return *key_; }

private:
    std::shared_ptr<InboxSearch> search_;
    Gtk::Box label_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label title_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<StyledButton> button_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
