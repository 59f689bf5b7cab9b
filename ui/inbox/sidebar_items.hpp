#pragma once
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/commands/sidebar_menu.hpp"
#include "ui/inbox/inbox_keyboard_region.hpp"
#include "ui/observation/observable.hpp"
#include "ui/triage/sidebar_edits.hpp"
#include "ui/commands/sidebar_menu.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class InboxSearch;
class InboxSource;
class InboxTrays;
class TriageModel;

// The inbox model as the sidebar's items see it: the moves between places that opening an item
// asks for. The inbox model is the one host; it outlives the items it owns.
class SidebarItemsHost {
public:
    SidebarItemsHost() = default;
    SidebarItemsHost(const SidebarItemsHost&) = delete;
    SidebarItemsHost& operator=(const SidebarItemsHost&) = delete;

    virtual void showPlace(const Place& target) = 0;
    virtual void showDestination(const Destination& destination) = 0;

protected:
    virtual ~SidebarItemsHost() = default;
};

// The sidebar's context menu as the model sees it: which items a target offers, the key beside
// `open`, and what each item does, with the space operations behind them: moving a space and
// storing the order, removing one, and marking a place's mail read. The inbox model owns it and
// hands it the fields it works on, which live as long as it does.
class SidebarItems {
public:
    // The inbox's own fields that the items work on.
    struct Fields {
        Observable<SidebarSnapshot>& sidebar;
        SidebarEdits& sidebarEdits;  // every change of the shown sidebar goes through it
        const Observable<ThreadQuery>& query;
        Observable<InboxKeyboardRegion>& keyboardRegion;
        TriageModel& triageModel;  // its services, the space editor and the local removal
        InboxTrays& trays;
        InboxSearch& search;  // "Show All mail" opens a search
        const std::shared_ptr<InboxSource>& source;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
        const asio::any_io_executor& mainExecutor;
    };

    SidebarItems(SidebarItemsHost& host, Fields fields);
    SidebarItems(const SidebarItems&) = delete;
    SidebarItems& operator=(const SidebarItems&) = delete;

    // The inbox model's own ownership, which marking a place read holds weakly: a snapshot that
    // comes after the model went marks nothing.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // What the sidebar's context menu offers for its target, its keys, and what its items do.
    // A space id is known when the sidebar lists a space with it.
    [[nodiscard]] bool canPerformSidebarItem(SidebarMenu::Item item, const SidebarMenu::Target& target) const;
    // Nothing unless the item can be performed on the target.
    void performSidebarItem(SidebarMenu::Item item, const SidebarMenu::Target& target);
    [[nodiscard]] std::vector<SidebarMenu::Entry> sidebarMenuEntries(const SidebarMenu::Target& target) const;
    // Given for `open` only: Ctrl with 1 to 9 for the first nine spaces, 0 for all mail; 1 to 3
    // alone for the stacks.
    [[nodiscard]] std::optional<SidebarMenu::Key> sidebarMenuKey(SidebarMenu::Item item,
                                                                 const SidebarMenu::Target& target) const;
    [[nodiscard]] bool hasSpace(const std::string& spaceID) const;
    [[nodiscard]] bool canMoveSpace(const std::string& spaceID, bool up) const;
    // Through `onMoveSpace` when the application set it (its moves can be undone), else directly.
    void askToMoveSpace(const std::string& spaceID, bool up);
    // Swaps the space with its neighbour; returns the order before, for undo. None when it cannot
    // move.
    std::optional<std::vector<std::string>> moveSpace(const std::string& spaceID, bool up);
    // The listed spaces first, in that order (ids the sidebar does not know are skipped), then the
    // rest in their order; shown at once and saved when it differs from the current order.
    void setSpaceOrder(const std::vector<std::string>& spaceIDs);
    // Opens the remove-space tray for a known space; nothing is removed until it is confirmed.
    void askToRemoveSpace(const std::string& spaceID);
    // The remove-space tray's confirmation: closes it and removes its space.
    void confirmSpaceRemoval();
    // Leaves the space for all mail when it is shown, drops it from the sidebar at once, deletes
    // it in the source and says so. The threads given (those a new space took, when it is undone)
    // leave the space first, its Gmail label taken off them; the space is deleted after, since the
    // label is found through it.
    void removeSpace(const std::string& spaceID, std::vector<ThreadID> takenOut = {});
    // Unread threads of the target's place and destination, searching nothing; none for a space
    // the sidebar does not list and for the empty area.
    [[nodiscard]] std::optional<ThreadQuery> markAllReadQuery(const SidebarMenu::Target& target) const;
    // Marks read the unread threads of the first list snapshot of that query, as a user action.
    void markAllRead(const SidebarMenu::Target& target);

    std::function<void(std::string spaceID, bool up)> onMoveSpace{};

private:
    SidebarItemsHost& host_;
    Fields fields_;
    std::weak_ptr<const void> owner_;
};

}  // namespace velmo
