#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxSearch;
class KeyHint;
class StyledButton;

// What a blank search shows in place of the list: the recent searches, newest first, under a
// "Recent" header with "Clear", the row the keyboard's highlight is on selected (for assistive
// technologies too) with the "Enter" cap; with none, the prompt "Type a word, a name or an
// address." alone. One group "Recent searches". Rows never take the keyboard; a click runs the
// search again and "Clear" empties the list, without animation. Follows the search's recent
// searches and session; main thread only.
class RecentSearchesView : public SingleChildWidget {
public:
    explicit RecentSearchesView(std::shared_ptr<InboxSearch> search);
    ~RecentSearchesView() override;
    RecentSearchesView(const RecentSearchesView&) = delete;
    RecentSearchesView& operator=(const RecentSearchesView&) = delete;

    [[nodiscard]] std::size_t rowCount() const noexcept { return rows_.size(); }
    [[nodiscard]] StyledButton& rowButton(std::size_t index) noexcept;
    [[nodiscard]] bool isRowHighlighted(std::size_t index) const noexcept;
    // The "Enter" cap of a row; none unless it is highlighted.
    [[nodiscard]] const KeyHint* rowKeyHint(std::size_t index) const noexcept;
    // The header with "Clear" shows only over recent searches, the prompt only without them.
    [[nodiscard]] Gtk::Box& header() noexcept { return header_; }
    [[nodiscard]] StyledButton& clearButton() noexcept { return *clear_; }
    [[nodiscard]] Gtk::Label& prompt() noexcept { return prompt_; }

private:
    struct Row;
    void refresh();
    void rebuild(const std::vector<std::string>& texts);
    void highlight(std::optional<int> index);

    std::shared_ptr<InboxSearch> search_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL};
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 6};
    // A heading for assistive technologies; the header holds it.
    Gtk::Label* headerTitle_ = nullptr;
    Gtk::Box headerSpacer_;
    std::unique_ptr<StyledButton> clear_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL};
    Gtk::Label prompt_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::optional<std::vector<std::string>> shownTexts_{};
    // A row that leaves may be the one whose click made it leave.
    IdleRelease<Row> leavingRows_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
