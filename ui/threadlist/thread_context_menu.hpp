#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/commands/shortcuts.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/symbol.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Clipboard;
class InboxModel;

// The thread list's context menu as values: which items a row offers, with their titles, keys and
// symbols, and what each does. It is made afresh each time a row asks for it and captures the rows
// and threads of that moment: choosing an item later acts on those.
struct ThreadContextMenu {
    enum class Item {
        open,
        copyCode,
        reply,
        replyAll,
        forward,
        sendAgain,
        archive,
        trash,
        markRead,
        markUnread,
        snooze,
        addToSpace,
        unsubscribe,
        copySenderAddress,
        copySubject,
        archiveSection,    // a section header's one item
        archiveDateGroup,  // a date header's one item
    };

    // A key shown beside an item: the toolkit's accelerator and the label this desktop writes.
    struct Key {
        std::string accelerator;  // "ISO_Enter", "<Shift>r"
        std::string label;        // "Enter", "Shift+R"
        bool operator==(const Key&) const = default;
    };

    // One line of the menu: an item, or a separator between groups.
    struct Line {
        std::optional<Item> item{};
        std::string title{};
        std::optional<Key> key{};
        std::optional<Symbol> symbol{};
        [[nodiscard]] bool isSeparator() const noexcept { return !item; }
        bool operator==(const Line&) const = default;
    };

    // Copies the login code of the thread at the row; supplied by the table that shows the chip.
    using CopyCode = std::function<void(ThreadListLayout::Row, const ThreadID&)>;

    // What the items reach beyond the model.
    struct Services {
        // Every copy goes here: the session's clipboard, private in runs that keep off the user's data.
        std::shared_ptr<Clipboard> clipboard{};
        CopyCode copyCode{};
        // Runs work on the next turn of the main loop: the model's main executor when empty.
        std::function<void(std::function<void()>)> nextTurn{};
    };

    ThreadListLayout::Row row = 0;
    ThreadListLayout::RowSet rows{};
    std::vector<ThreadSummary> threads{};
    // The section of a section header's menu.
    std::optional<int> section{};
    // The clicked row's rectangle in window coordinates: the trays open beside it.
    Rect anchor{};
    std::vector<Line> lines{};

    // The menu for the row: none without thread actions, for a footer, for a section header with
    // no threads and for a date header with no rows. A thread row whose rows hold no thread gives
    // an empty menu. "Copy code" only with a copy-code action and a code still fresh at `now`; the
    // reply group only where a reply opens somewhere to be written (`offersReplies`) and the pane can reply.
    [[nodiscard]] static std::optional<ThreadContextMenu> make(const InboxModel& model, ThreadListLayout::Row row,
                                                               bool offersCopyCode, Rect anchor,
                                                               ThreadSummary::Date now, bool offersReplies = true);

    // The items in order, without the separators.
    [[nodiscard]] std::vector<Item> items() const;
    [[nodiscard]] bool offers(Item item) const;
    [[nodiscard]] const Line* line(Item item) const;

    // The item's key: the first stroke `lookup` (the shortcut table unless a test binds otherwise)
    // binds to what the key asks for, the one that acts on the list; none for an item without one.
    [[nodiscard]] static std::optional<Key> keyOf(Item item, Shortcuts::StrokeLookup lookup = &Shortcuts::stroke);

    // Does what the item says on the captured rows. An item the menu does not offer does nothing.
    void perform(Item item, InboxModel& model, const Services& services) const;
};

// The item's raw name: "open", "replyAll" ...
[[nodiscard]] std::string_view rawName(ThreadContextMenu::Item item) noexcept;

}  // namespace velmo
