/*
 * Builds the context menu of one list row as plain data and later carries out the chosen line.
 * `make` looks at the kind of layout item at the row and fills in lines for a section header, a
 * date header or a thread, with titles, keys and symbols from one table. `perform` works from the
 * row numbers, threads and anchor stored then, without working them out again. It tries the chosen
 * item as a triage action, then as an action of the reading pane, and leaves the rest to a switch.
 */
#include "ui/threadlist/thread_context_menu.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include <asio/post.hpp>

#include "platform/clipboard/clipboard.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/listlayout/login_code_wording.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {
namespace {

using MenuItem = ThreadContextMenu::Item;
using MenuLine = ThreadContextMenu::Line;

// One row of the item table. The texts are views, so what they point to must live as long as the
// table.
struct ThreadMenuItemLook {
    MenuItem item;
    std::string_view name;
    // The whole title, or for the two "Archive all" group items a beginning that ends in a space
    // and takes the group's name after it.
    std::string_view title;
    // What the item's key asks for in the shortcut table, whose first stroke for it is shown.
    std::optional<ShortcutAction> shortcut;
    Symbol symbol;
};

// Titles, keys and symbols of the items.
const std::array<ThreadMenuItemLook, 17>& threadMenuLooks() {
    using A = ShortcutAction;
    // Each enum value needs a row here, because `lookOf` uses what it finds without checking for a
    // miss. A new item therefore means a new row and a larger array size, here and in the return
    // type.
    static const std::array<ThreadMenuItemLook, 17> looks{{
        {MenuItem::open, "open", "Open", A::openThread, Glyph::open},
        {MenuItem::copyCode, "copyCode", LoginCodeWording::copyCode, std::nullopt, Icon::copy},
        {MenuItem::reply, "reply", "Reply", A::reply, Icon::reply},
        {MenuItem::replyAll, "replyAll", "Reply all", A::replyAll, Glyph::replyAll},
        {MenuItem::forward, "forward", "Forward", A::forward, Icon::forward},
        {MenuItem::sendAgain, "sendAgain", "Send again", std::nullopt, Icon::forward},
        {MenuItem::archive, "archive", "Archive", A::archive, Icon::archive},
        {MenuItem::trash, "trash", "Trash", A::trash, Icon::trash},
        {MenuItem::markRead, "markRead", "Mark as read", A::toggleRead, Icon::mailRead},
        {MenuItem::markUnread, "markUnread", "Mark as unread", A::toggleRead, Icon::mail},
        {MenuItem::snooze, "snooze", "Snooze", A::snooze, Icon::snooze},
        {MenuItem::addToSpace, "addToSpace", "Add to space", A::addToSpace, Icon::label},
        {MenuItem::unsubscribe, "unsubscribe", "Unsubscribe", std::nullopt, Icon::mailRemove},
        {MenuItem::copySenderAddress, "copySenderAddress", "Copy sender address", std::nullopt, Glyph::copy},
        {MenuItem::copySubject, "copySubject", "Copy subject", std::nullopt, Glyph::copy},
        {MenuItem::archiveSection, "archiveSection", "Archive all in ", A::archive, Icon::archive},
        {MenuItem::archiveDateGroup, "archiveDateGroup", "Archive all from ", std::nullopt, Icon::archive},
    }};
    return looks;
}

// The toolkit's name of a stroke: "<Shift>r", "space", "Delete". Return is named by the other
// Enter key, which the toolkit writes as "Enter", as this desktop calls the key.
std::string toolkitAccelerator(const KeyStroke& stroke) {
    std::string accelerator = stroke.accelerator();
    // Other keys keep the accelerator as the stroke writes it.
    if (stroke.key != InboxKey::special(InboxKey::Special::return_)) return accelerator;
    // Relies on the accelerator ending in the key's name, after any modifiers: "<Shift>Return" has
    // 13 characters, the first 7 stay, and the result is "<Shift>ISO_Enter".
    return accelerator.substr(0, accelerator.size() - std::string_view("Return").size()) + "ISO_Enter";
}

const ThreadMenuItemLook& lookOf(MenuItem item) {
    const auto& looks = threadMenuLooks();
    return *std::find_if(looks.begin(), looks.end(), [item](const auto& look) { return look.item == item; });
}

// The key is looked up as the line is made, through the default shortcut table. A suffix "News" on
// the section item gives "Archive all in News".
MenuLine lineOf(MenuItem item, std::string titleSuffix = {}) {
    const auto& look = lookOf(item);
    return MenuLine{.item = item, .title = std::string(look.title) + titleSuffix, .key = ThreadContextMenu::keyOf(item),
                    .symbol = look.symbol};
}

// Changes the letters A to Z and leaves other bytes alone, so multi-byte UTF-8 characters come
// through whole. The unsigned parameter keeps bytes above 127 from being negative in the
// comparisons.
std::string lowercasedASCII(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return lowered;
}

// Fills the rows and threads first, since the choice of lines depends on them. The order of the
// pushes is the order shown in the menu.
void addThreadLines(ThreadContextMenu& menu, const InboxModel& model, bool offersCopyCode, ThreadSummary::Date now,
                    bool offersReplies) {
    // The triage model decides which rows a click on this one stands for, so the menu may act on
    // several.
    menu.rows = model.triageModel.contextRows(menu.row);
    menu.threads = model.triageModel.threads(menu.rows);
    // Returns with no lines; `make` still hands out the menu, and `perform` then does nothing
    // because no item is offered.
    if (menu.threads.empty()) return;
    auto& lines = menu.lines;
    // A default line has no item, which is what marks it as a separator.
    const MenuLine separator{};
    // These items concern a single thread, so a menu for several starts directly with Archive.
    if (menu.threads.size() == 1) {
        const ThreadSummary& thread = menu.threads.front();
        lines.push_back(lineOf(MenuItem::open));
        if (offersCopyCode) {
            const auto presentation = model.rowPresentation(menu.row);
            // The chip is asked for at the given time, so the item follows the code's freshness
            // when the menu is made, not when it is chosen.
            if (presentation && presentation->loginCodeChip(now)) lines.push_back(lineOf(MenuItem::copyCode));
        }
        lines.push_back(separator);
        // The pane's answer for reply stands for all three items; reply all and forward are not
        // asked about separately.
        if (offersReplies && model.threadPane && model.threadPane->canPerform(ThreadPaneAction::reply)) {
            lines.push_back(lineOf(MenuItem::reply));
            lines.push_back(lineOf(MenuItem::replyAll));
            lines.push_back(lineOf(MenuItem::forward));
            lines.push_back(separator);
        }
        // Needs both a thread that includes the user and a handler on the model to send it again.
        if (thread.includesMe && model.onSendAgain) {
            lines.push_back(lineOf(MenuItem::sendAgain));
            lines.push_back(separator);
        }
    }
    // Every thread acted on counts, however many: a sample would offer "Mark as unread" for a
    // selection the U key marks read.
    const auto& threads = menu.threads;
    // One unread thread among three gives "Mark as read"; "Mark as unread" appears when none of
    // them is unread.
    const bool anyUnread = std::any_of(threads.begin(), threads.end(), [](const auto& each) { return each.isUnread; });
    lines.push_back(lineOf(MenuItem::archive));
    lines.push_back(lineOf(MenuItem::trash));
    lines.push_back(lineOf(anyUnread ? MenuItem::markRead : MenuItem::markUnread));
    lines.push_back(lineOf(MenuItem::snooze));
    // Shown when there is a space to pick, or when spaces can be edited even though none exists
    // yet.
    if (!model.sidebar->spaces.empty() || model.triageModel.canEditSpaces()) lines.push_back(lineOf(MenuItem::addToSpace));
    // One thread that can be unsubscribed is enough to offer the item, yet choosing it passes all
    // the captured rows to triage.
    if (std::any_of(threads.begin(), threads.end(), [](const auto& each) { return each.canUnsubscribe; })) {
        lines.push_back(separator);
        lines.push_back(lineOf(MenuItem::unsubscribe));
    }
    if (threads.size() == 1) {
        lines.push_back(separator);
        if (!threads.front().participants.empty()) lines.push_back(lineOf(MenuItem::copySenderAddress));
        if (!threads.front().subject.empty()) lines.push_back(lineOf(MenuItem::copySubject));
    }
}

// Items that map straight to a triage action on the captured rows. None tells `perform` to go on
// to the next group, so an item missing here must be handled further down.
std::optional<ThreadAction> triageActionOf(MenuItem item) {
    switch (item) {
        case MenuItem::archive: return ThreadAction::archive();
        case MenuItem::trash: return ThreadAction::trash();
        case MenuItem::markRead: return ThreadAction::markRead();
        case MenuItem::markUnread: return ThreadAction::markUnread();
        case MenuItem::unsubscribe: return ThreadAction::unsubscribe();
        default: return std::nullopt;
    }
}

// Items the reading pane carries out, and which therefore need their thread opened first.
std::optional<ThreadPaneAction> paneActionOf(MenuItem item) {
    switch (item) {
        case MenuItem::reply: return ThreadPaneAction::reply;
        case MenuItem::replyAll: return ThreadPaneAction::replyAll;
        case MenuItem::forward: return ThreadPaneAction::forward;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<ThreadContextMenu::Key> ThreadContextMenu::keyOf(Item item, Shortcuts::StrokeLookup lookup) {
    const auto& shortcut = lookOf(item).shortcut;
    // An empty lookup counts as no binding, as does an item without a shortcut.
    const auto stroke = shortcut && lookup ? lookup(*shortcut) : std::nullopt;
    if (!stroke) return std::nullopt;
    return Key{toolkitAccelerator(*stroke), stroke->hint()};
}

std::string_view rawName(ThreadContextMenu::Item item) noexcept { return lookOf(item).name; }

// The checks run before anything is stored: first whether threads can be acted on at all, then
// whether the row lies in the layout, since the item is read by that index.
std::optional<ThreadContextMenu> ThreadContextMenu::make(const InboxModel& model, ThreadListLayout::Row row,
                                                         bool offersCopyCode, Rect anchor, ThreadSummary::Date now,
                                                         bool offersReplies) {
    if (!model.triageModel.hasThreadActions()) return std::nullopt;
    const auto& layout = model.layout.get();
    if (row < 0 || row >= layout.count()) return std::nullopt;
    ThreadContextMenu menu;
    menu.row = row;
    menu.anchor = anchor;
    // Kept in a local because the header pointers taken below point into it.
    const auto item = layout.item(row);
    if (const auto* header = std::get_if<ThreadListLayout::Item::SectionHeader>(&item.value)) {
        const auto shown = model.header(header->section);
        // The count comes from the header as the model presents it, and the same header supplies
        // the title.
        if (shown.count <= 0) return std::nullopt;
        menu.section = header->section;
        menu.lines.push_back(lineOf(MenuItem::archiveSection, shown.title));
    } else if (const auto* date = std::get_if<ThreadListLayout::Item::DateHeader>(&item.value)) {
        if (layout.threadRowsUnderDateHeader(row).empty()) return std::nullopt;
        // The group's title follows "Archive all from " in the middle of a sentence, hence the
        // small letters: "Today" would become "today".
        menu.lines.push_back(lineOf(MenuItem::archiveDateGroup, lowercasedASCII(title(date->bucket))));
    } else if (std::holds_alternative<ThreadListLayout::Item::Thread>(item.value)) {
        addThreadLines(menu, model, offersCopyCode, now, offersReplies);
    } else {
        // Any other kind of layout item, such as a footer, has no menu.
        return std::nullopt;
    }
    return menu;
}

std::vector<ThreadContextMenu::Item> ThreadContextMenu::items() const {
    std::vector<MenuItem> listed;
    for (const auto& each : lines) {
        if (each.item) listed.push_back(*each.item);
    }
    return listed;
}

bool ThreadContextMenu::offers(MenuItem item) const { return line(item) != nullptr; }

const ThreadContextMenu::Line* ThreadContextMenu::line(MenuItem item) const {
    // A separator's empty item compares unequal to every real one, so it can't be found here.
    const auto found = std::find_if(lines.begin(), lines.end(), [item](const MenuLine& each) { return each.item == item; });
    // Points into `lines`, so it holds only while the menu lives and its lines are unchanged.
    return found == lines.end() ? nullptr : &*found;
}

// The item is checked against the stored lines first, so a stray call for one that was not offered
// changes nothing. Each group returns once it has acted, which keeps an item from being handled
// twice.
void ThreadContextMenu::perform(MenuItem item, InboxModel& model, const Services& services) const {
    if (!offers(item)) return;
    if (const auto action = triageActionOf(item)) {
        model.triageModel.triage(*action, rows);
        return;
    }
    if (const auto paneAction = paneActionOf(item)) {
        // The thread opens first; the pane acts on it once it is the open one.
        model.selectRow(row, true);
        // The work may run after this call has returned, so it holds a share of the model and its
        // own copy of the action. The model must be owned by a shared pointer, or
        // `shared_from_this` throws.
        auto act = [held = model.shared_from_this(), action = *paneAction] { held->performPaneAction(action); };
        if (services.nextTurn) {
            services.nextTurn(std::move(act));
        } else {
            // Posting queues the work rather than running it inside this call, so the row's
            // selection has returned before the pane is asked to act.
            asio::post(model.mainExecutor(), std::move(act));
        }
        return;
    }
    switch (item) {
        // Opens the clicked row itself, not the wider set in `rows`.
        case MenuItem::open: model.selectRow(row, true); return;
        case MenuItem::copyCode:
            if (services.copyCode && !threads.empty()) services.copyCode(row, threads.front().id);
            return;
        case MenuItem::sendAgain:
            if (model.onSendAgain && !threads.empty()) model.onSendAgain(threads.front().id);
            return;
        // The tray gets every captured row and opens beside the clicked one; the snooze itself is
        // not carried out here.
        case MenuItem::snooze: model.triageModel.openTray(InboxTray{InboxTray::Snooze{}}, rows, anchor); return;
        case MenuItem::addToSpace: model.triageModel.openTray(InboxTray{InboxTray::Space{}}, rows, anchor); return;
        case MenuItem::copySenderAddress:
            if (services.clipboard && !threads.empty() && !threads.front().participants.empty()) {
                // Takes the first participant's address, however many the thread has.
                services.clipboard->setText(threads.front().participants.front().email);
            }
            return;
        case MenuItem::copySubject:
            if (services.clipboard && !threads.empty()) services.clipboard->setText(threads.front().subject);
            return;
        case MenuItem::archiveSection:
            // Set by `make` for a section header alone, which is also the one menu that offers
            // this item.
            if (section) model.triageModel.archiveSection(*section);
            return;
        // Passes the date header's own row, as `rows` stays empty in a header's menu.
        case MenuItem::archiveDateGroup: model.triageModel.archiveDateGroup(row); return;
        // Covers the items already dealt with above, which do not get this far.
        default: return;
    }
}

}  // namespace velmo
