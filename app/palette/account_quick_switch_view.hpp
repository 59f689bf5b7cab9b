#pragma once
#include <gtkmm/box.h>
#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "app/palette/hint_row.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class TrayOptionRow;

// The account quick switch's list and hints, as the content of its tray panel: one tray option
// row per entry (title, detail, unread count, current mark; the highlighted one marked) in the
// scrolled list "Accounts", 40 pt an entry and held to the room the window leaves, then the hints
// "Ctrl+Tab Next", "Ctrl+Shift+Tab Back", "Let go to switch" and "Esc", which are not read. A
// click on a row switches to that account. The entries are read once, as the panel exists only
// while the switch shows. Main thread only.
class AccountQuickSwitchView : public Gtk::Box {
public:
    AccountQuickSwitchView(std::shared_ptr<AccountQuickSwitch> switcher, double hostHeight, const Locale& locale);
    ~AccountQuickSwitchView() override;
    AccountQuickSwitchView(const AccountQuickSwitchView&) = delete;
    AccountQuickSwitchView& operator=(const AccountQuickSwitchView&) = delete;

    // The host's height changed: the list's limit follows.
    void setHostHeight(double height);
    [[nodiscard]] double listHeight() const noexcept { return listHeight_; }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    [[nodiscard]] const std::vector<std::unique_ptr<TrayOptionRow>>& rows() const noexcept { return rows_; }
    // The hint row's caps and words in order.
    [[nodiscard]] std::vector<std::string> hintTexts() const;
    [[nodiscard]] Gtk::Widget& hintRow() noexcept { return hints_; }

private:
    void highlightChanged();
    void scrollToHighlight();

    std::shared_ptr<AccountQuickSwitch> switcher_;
    std::vector<AccountQuickSwitch::Entry> entries_;
    NumberFormatter numbers_;
    double listHeight_ = 0;
    Gtk::ScrolledWindow scroller_;
    // A box with the list role, which a stock box cannot take after it is made.
    GtkWidget* rowsBox_ = nullptr;
    std::vector<std::unique_ptr<TrayOptionRow>> rows_;
    HintRow hints_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
