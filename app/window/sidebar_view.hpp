#pragma once
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/triage/inbox_tray.hpp"
#include "ui/window/foot_notice.hpp"
#include "ui/window/sidebar_content.hpp"

namespace velmo {

class FrameAnimator;
class FootText;
class InboxModel;
class SidebarContextMenu;
class SidebarLabel;
class SidebarRow;
class SidebarSpacesSection;
class SyncStatusFooter;
class TodoDropTarget;

// The first column of the main window: the account switch (with two or more accounts), the
// places (the to-do block of Today and To-dos, which take dropped threads, the spaces section, then the inbox, its three stacks and later) in a
// scrolling list, the foot with its notice (full form) and the settings and sidebar buttons, and
// the sync status line (full form). Rows and the blank list have context menus. Drawn in full, with names, counts and
// keys, or compact, icons only with hover hints. Every row shows the inbox model's state and every
// click calls the model; the view keeps nothing of its own but the rows' held flags. It holds the
// model weakly. Main thread only.
class SidebarView : public Gtk::Box {
public:
    explicit SidebarView(const std::shared_ptr<InboxModel>& model);
    ~SidebarView() override;
    SidebarView(const SidebarView&) = delete;
    SidebarView& operator=(const SidebarView&) = delete;

    // The form the window chose: compact or full, and which of the foot's buttons show. They name
    // the command table's actions, `app.settings` and `win.toggle-sidebar`, as the menu and the keys
    // reach them.
    void setForm(SidebarForm form);
    [[nodiscard]] bool isCompact() const noexcept { return form_.isCompact; }

    // The updater and what's new as the foot notice reads them; none: the run has neither. The
    // owner calls it again whenever either changes.
    void setFootNoticeInputs(std::optional<FootUpdate> updater, std::optional<FootWhatsNew> whatsNew);

    // Where the to-do rows and the spaces section go; each shows, with the gap after it, only
    // while the model asks for it.
    [[nodiscard]] Gtk::Box& todoBlock() noexcept { return todoBlock_; }
    [[nodiscard]] Gtk::Box& spacesBlock() noexcept { return spacesBlock_; }
    [[nodiscard]] SidebarSpacesSection& spaces() noexcept { return *spaces_; }
    [[nodiscard]] SidebarContextMenu& contextMenu() noexcept { return *menu_; }
    // The view the tray opens next to: the account switch for the accounts tray, the foot notice
    // or else the foot for what's new; none for other trays or while the switch is hidden.
    [[nodiscard]] Gtk::Widget* trayAnchor(const InboxTray& tray);

    [[nodiscard]] const SidebarContent& content() const noexcept { return content_; }
    [[nodiscard]] Gtk::ScrolledWindow& placeList() noexcept { return scroller_; }
    [[nodiscard]] SidebarRow& headerRow() noexcept;
    [[nodiscard]] SidebarLabel& headerButton() noexcept;
    [[nodiscard]] SidebarRow& destinationRow(const Destination& destination);
    // Whether `widget` lies in the row of the chosen destination, where the model draws the
    // sidebar's keyboard ring.
    [[nodiscard]] bool holdsChosenPlace(const Gtk::Widget& widget) const;
    [[nodiscard]] SidebarLabel& destinationButton(const Destination& destination);
    // The Today or To-dos row, its button and its drop target; they exist while the to-do block
    // does not show too.
    [[nodiscard]] SidebarRow& todoRow(TodoPlace place);
    [[nodiscard]] SidebarLabel& todoButton(TodoPlace place);
    [[nodiscard]] TodoDropTarget& todoDrop(TodoPlace place);
    // Whether the Today row's compact dot shows.
    [[nodiscard]] bool showsTodayDot() const;
    [[nodiscard]] SidebarRow& settingsRow() noexcept;
    [[nodiscard]] SidebarRow& toggleRow() noexcept;
    [[nodiscard]] SidebarLabel& settingsButton() noexcept;
    [[nodiscard]] SidebarLabel& toggleButton() noexcept;
    [[nodiscard]] Gtk::Box& footBar() noexcept { return footBar_; }
    // The foot notice shown now (none in the compact form), its row and its button.
    [[nodiscard]] const std::optional<FootNotice>& footNotice() const noexcept { return footNotice_; }
    [[nodiscard]] SidebarRow& footNoticeRow() noexcept;
    [[nodiscard]] SidebarLabel& footNoticeButton() noexcept;
    [[nodiscard]] SyncStatusFooter& syncStatusFooter() noexcept { return *syncFooter_; }
    // The hover hint each button publishes, and whether it is on.
    [[nodiscard]] std::pair<HoverHintContent, bool> hoverHintOf(const SidebarLabel& button) const;

private:
    struct Header;
    struct DestinationView;
    struct TodoPlaceView;
    struct FootButton;
    struct NoticeView;
    void refresh();
    void followTodos();
    void applyForm();
    void refreshFootNotice();

    std::weak_ptr<InboxModel> model_;
    SidebarForm form_;
    SidebarContent content_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box places_;
    Gtk::Box todoBlock_;
    Gtk::Box spacesBlock_;
    Gtk::Box foot_;
    Gtk::Box footBar_;
    Gtk::Box footSpacer_;
    Gtk::Box syncSlot_;  // the sync status line, drawn in the full form only
    std::unique_ptr<Header> header_;
    std::vector<std::unique_ptr<DestinationView>> destinations_;
    std::vector<std::unique_ptr<TodoPlaceView>> todoPlaces_;
    std::unique_ptr<FootButton> settings_;
    std::unique_ptr<FootButton> toggle_;
    std::unique_ptr<NoticeView> notice_;
    std::optional<std::optional<InboxTray>> noticeAnchor_;  // none until the first refresh marks it
    std::optional<FootUpdate> footUpdate_;
    std::optional<FootWhatsNew> footWhatsNew_;
    std::optional<FootNotice> footNotice_;
    std::unique_ptr<SyncStatusFooter> syncFooter_;
    std::unique_ptr<SidebarContextMenu> menu_;
    std::unique_ptr<SidebarSpacesSection> spaces_;
    std::vector<Subscription> subscriptions_;
    std::vector<Subscription> todoSubscriptions_;
};

}  // namespace velmo
