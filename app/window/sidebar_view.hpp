#pragma once
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/inbox/inbox_tray.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/window/sidebar_content.hpp"

namespace velmo {

class InboxModel;
class SidebarLabel;
class SidebarRow;

// The first column of the main window: the account switch (with two or more accounts), the
// places (the to-do and spaces blocks, then the inbox, its three stacks and later) in a scrolling
// list, and the foot with the settings and sidebar buttons. Drawn in full, with names, counts and
// keys, or compact, icons only with hover hints. Every row shows the inbox model's state and every
// click calls the model; the view keeps nothing of its own but the rows' held flags. It holds the
// model weakly. Main thread only.
class SidebarView : public Gtk::Box {
public:
    explicit SidebarView(const std::shared_ptr<InboxModel>& model);
    ~SidebarView() override;
    SidebarView(const SidebarView&) = delete;
    SidebarView& operator=(const SidebarView&) = delete;

    // The form the window chose: compact or full, and what the foot's buttons do (none: no button).
    void setForm(bool isCompact, std::function<void()> toggle, std::function<void()> openSettings);
    [[nodiscard]] bool isCompact() const noexcept { return form_.isCompact; }

    // Where the to-do rows and the spaces section go; each shows, with the gap after it, only
    // while the model asks for it.
    [[nodiscard]] Gtk::Box& todoBlock() noexcept { return todoBlock_; }
    [[nodiscard]] Gtk::Box& spacesBlock() noexcept { return spacesBlock_; }
    // The view the tray opens next to: the account switch for the accounts tray, the foot for
    // what's new; none for other trays or while the switch is hidden.
    [[nodiscard]] Gtk::Widget* trayAnchor(const InboxTray& tray);

    [[nodiscard]] const SidebarContent& content() const noexcept { return content_; }
    [[nodiscard]] Gtk::ScrolledWindow& placeList() noexcept { return scroller_; }
    [[nodiscard]] SidebarRow& headerRow() noexcept;
    [[nodiscard]] SidebarLabel& headerButton() noexcept;
    [[nodiscard]] SidebarRow& destinationRow(const Destination& destination);
    [[nodiscard]] SidebarLabel& destinationButton(const Destination& destination);
    [[nodiscard]] SidebarRow& settingsRow() noexcept;
    [[nodiscard]] SidebarRow& toggleRow() noexcept;
    [[nodiscard]] SidebarLabel& settingsButton() noexcept;
    [[nodiscard]] SidebarLabel& toggleButton() noexcept;
    [[nodiscard]] Gtk::Box& footBar() noexcept { return footBar_; }
    // The hover hint each button publishes, and whether it is on.
    [[nodiscard]] std::pair<HoverHintContent, bool> hoverHintOf(const SidebarLabel& button) const;

private:
    struct Header;
    struct DestinationView;
    struct FootButton;
    struct Closures {
        bool isCompact = false;
        std::function<void()> toggle;
        std::function<void()> openSettings;
    };

    void refresh();
    void applyForm();

    std::weak_ptr<InboxModel> model_;
    Closures form_;
    SidebarContent content_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box places_;
    Gtk::Box todoBlock_;
    Gtk::Box spacesBlock_;
    Gtk::Box foot_;
    Gtk::Box footBar_;
    Gtk::Box footSpacer_;
    std::unique_ptr<Header> header_;
    std::vector<std::unique_ptr<DestinationView>> destinations_;
    std::unique_ptr<FootButton> settings_;
    std::unique_ptr<FootButton> toggle_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
