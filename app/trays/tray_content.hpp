#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/entry.h>


#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/trays/tray_room_reader.hpp"
#include "app/trays/tray_panel.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/observation/observable.hpp"
#include "ui/inbox/inbox_tray_option.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class IconPickerGrid;
class InboxModel;
class KeyHint;
class TextWell;
class TrayOptionRow;

// The three chooser trays: a space's icon ("Choose an icon"), a sender to narrow the list to
// ("Filter by sender") and an account to switch to ("Switch account", 392 wide). Each is a
// capsule search field, which takes the keyboard when the tray opens, over its choices: the icon
// grid, the sender rows (which never scroll), or the scrolling "Accounts" list, as tall as the
// room under the trigger allows but never under three rows, which scrolls just enough to show a
// newly highlighted row, and the footer of the account keys. The typed texts, the rows, the
// highlight and every choice are the inbox model's, which also takes the keys. Any other tray
// shows the model's title over an empty column. Main thread only.
class TrayContent : public TrayPanel, public TrayRoomReader {
public:
    enum class Kind { icon, sender, account, other };

    static constexpr double accountsWidth = 392;
    static constexpr double fieldRadius = 18;

    TrayContent(std::shared_ptr<InboxModel> model, InboxTray tray);
    ~TrayContent() override;
    TrayContent(const TrayContent&) = delete;
    TrayContent& operator=(const TrayContent&) = delete;

    void setRoomBelow(double room) override;

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] Gtk::Entry& field() noexcept { return field_; }
    [[nodiscard]] const std::vector<std::unique_ptr<TrayOptionRow>>& rows() const noexcept { return rows_; }
    [[nodiscard]] Gtk::Label& emptyText() noexcept { return empty_; }
    // The accounts tray's list and footer; none in the other trays.
    [[nodiscard]] Gtk::ScrolledWindow* accountList() noexcept { return scroller_.get(); }
    [[nodiscard]] Gtk::Box* accountFooter() noexcept { return footer_.get(); }
    // The icon tray's grid; none in the other trays.
    [[nodiscard]] IconPickerGrid* iconGrid() noexcept { return grid_.get(); }

private:
    Gtk::Box& column();
    void buildAccountList();
    void buildAccountFooter();
    void refreshRows();
    void scrollToHighlight();
    void textChanged();

    std::shared_ptr<InboxModel> model_;
    InboxTray tray_;
    Kind kind_;
    NumberFormatter numbers_;
    Observable<std::string>* search_ = nullptr;
    double roomBelow_ = 0;

    Gtk::Entry field_;
    std::unique_ptr<TextWell> well_;
    Gtk::Label empty_;
    std::unique_ptr<IconPickerGrid> grid_;
    std::unique_ptr<Gtk::ScrolledWindow> scroller_;
    // The rows' column: in the scroller for accounts (a list for assistive technologies), in the
    // panel's column for senders.
    GtkWidget* rowsBox_ = nullptr;
    std::vector<std::unique_ptr<TrayOptionRow>> rows_;
    std::vector<InboxTrayOption> shown_;
    std::unique_ptr<Gtk::Box> footer_;
    std::vector<std::unique_ptr<Gtk::Widget>> footerParts_;
    std::vector<Subscription> subscriptions_;
    bool writingField_ = false;
};

// The view of a chooser tray for the tray host; none for the other trays.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeChooserTrayContent(const std::shared_ptr<InboxModel>& model,
                                                                  const InboxTray& tray);

}  // namespace velmo
