#pragma once
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/inbox/inbox_tray_option.hpp"
#include "ui/inbox/search_session.hpp"
#include "ui/observation/observable.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"
#include "ui/triage/inbox_tray.hpp"
#include "ui/triage/sidebar_edits.hpp"

namespace velmo {

class Feedback;
class InboxSource;
class TriageModel;

// The inbox model as its trays see it: the moves of the inbox that choosing a row asks for. The
// inbox model is the one host; it outlives the trays it owns.
class InboxTraysHost {
public:
    InboxTraysHost() = default;
    InboxTraysHost(const InboxTraysHost&) = delete;
    InboxTraysHost& operator=(const InboxTraysHost&) = delete;

    virtual void showPlace(const Place& target) = 0;
    // The search field's text; an unchanged text is left alone unless forced.
    virtual void setSearchText(std::string text, bool force) = 0;
    virtual void focusSearchField() = 0;
    // After a new query: the list is read anew for it.
    virtual void queryDidChange() = 0;
    virtual void confirmSpaceRemoval() = 0;
    // The all-accounts choice first, then one per sidebar account in its order.
    [[nodiscard]] virtual std::vector<AccountChoice> accountChoices() const = 0;

protected:
    virtual ~InboxTraysHost() = default;
};

// The trays over the main window: which one is open, what opening and closing reset, the typed
// texts and the highlighted row and their keys, the rows of the from, accounts and space-icon trays
// and what choosing them does. The rows and acts of the triage and to-do trays plug in through
// `trayParts`. The inbox model owns it and hands it the fields it works on, which live as long as
// it does.
class InboxTrays {
public:
    using Tray = InboxTray;
    using TrayOption = InboxTrayOption;
    using TrayParts = InboxTrayParts;

    // The inbox's own fields that the trays work on.
    struct Fields {
        Observable<SidebarSnapshot>& sidebar;
        SidebarEdits& sidebarEdits;  // every change of the shown sidebar goes through it
        Observable<ThreadQuery>& query;
        const Observable<std::optional<SearchSession>>& search;
        TriageModel& triageModel;  // its space editor and new-space naming are trays' steps
        const std::shared_ptr<Feedback>& feedback;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
        const std::function<void(Icon, std::string spaceID)>& onChooseIcon;
        const std::function<void(SpaceTint, std::string spaceID)>& onChooseTint;
        const std::function<void()>& onAddAccount;
        const std::shared_ptr<InboxSource>& source;
        const asio::any_io_executor& mainExecutor;
    };

    InboxTrays(InboxTraysHost& host, Fields fields);
    // Its sender lookup stops with it.
    ~InboxTrays();
    InboxTrays(const InboxTrays&) = delete;
    InboxTrays& operator=(const InboxTrays&) = delete;

    // The inbox model's own ownership, which the sender lookup holds weakly: one that ends after
    // the model went changes nothing.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // Opens the tray, replacing any open one; what was typed and highlighted starts afresh.
    void openTray(const Tray& opened);
    // Closes the open tray and stops its sender lookup; the typed texts stay until the next opening.
    void closeTray();
    // Closes the tray when it is the open one, otherwise opens it.
    void toggleTray(const Tray& toggled);
    // The rows of the open from or accounts tray; none for any other tray.
    [[nodiscard]] std::vector<TrayOption> trayOptions() const;
    void chooseTrayOption(int index);
    // Puts the highlight on a row of the open tray when that row exists.
    void highlightTrayOption(int index);
    // One keyboard step within `count` rows: stops at both ends, and plays the step sound and
    // counts `trayKeyboardMoves` on a move.
    void moveTrayHighlight(int step, int count);
    // The account choices that match `accountSearch`, best first; all of them for an empty text.
    [[nodiscard]] std::vector<AccountChoice> accountTrayChoices() const;
    // The accounts tray ends with its add-account row: the application can add one and no text
    // narrows the accounts.
    [[nodiscard]] bool offersAddAccountRow() const;
    // Looks up senders for the from tray's text.
    void refreshSenderSuggestions();

    // The icons a space may take whose names hold the icon search.
    [[nodiscard]] std::vector<Icon> iconOptions() const;
    void chooseIcon(int index);
    // The colour shown as chosen in the icon grid's tray.
    [[nodiscard]] SpaceTint currentTint() const;
    // Chooses a colour in the icon grid's tray, which stays open.
    void chooseTint(SpaceTint tint);
    // The sidebar shows the new icon or colour at once and the source saves it; the old one is
    // returned, none when the sidebar lists no such space.
    std::optional<Icon> setIcon(Icon icon, const std::string& spaceID);
    std::optional<SpaceTint> setTint(SpaceTint tint, const std::string& spaceID);

    // A list command while a tray is open goes to the tray: the moves, Return, Escape, and left and
    // right in the icon grid. False when no tray is open or the command is none of these.
    bool performTrayCommand(const InboxCommand& command);
    // A key typed while a tray is open and no text field has the keyboard (inbox_keys.cpp): the
    // space trays' letters, digits and names, and the typed text of the sender, account, icon and
    // snooze trays, where Delete removes the last character. True when the tray took it.
    bool handleTrayKey(const InboxKey& key);
    // The open tray is taking text (a space's name or rule, a search typed into it) rather than
    // its letter keys, so a key goes in as typed: with its case and the active layout.
    [[nodiscard]] bool trayTakesText() const;
    // The open tray moves its highlight with the left and right keys: the icon grids.
    [[nodiscard]] bool trayUsesSideKeys() const { return isChoosingIcon(); }
    // The snooze tray's field had the keyboard and lost it (to another widget or window): from then
    // on its text is the field's alone, and typed keys go where the keyboard is. Until the field
    // first takes the keyboard, keys typed right after the tray opened still reach its text.
    void snoozeFieldLostKeyboard() noexcept { snoozeFieldLostKeyboard_ = true; }
    [[nodiscard]] bool hasSnoozeFieldLostKeyboard() const noexcept { return snoozeFieldLostKeyboard_; }
    // A row of the to-do tray holds the keyboard by a keyboard step: typed keys still go to the
    // tray's field that last had it, as they did before the step. Told by the tray's view.
    void todoRowHoldsKeyboard(bool holds) noexcept { todoRowHoldsKeyboard_ = holds; }

    // The space editor and the naming of a new space, as far as the trays need them: both end
    // whenever a tray opens or closes.
    void resetSpaceTray();
    // The icon grid shows: the space-icon tray, or the space editor at its icon step.
    [[nodiscard]] bool isChoosingIcon() const;
    // Escape's first chance: a space tray steps back; true when it did.
    bool escapeSpaceTray();
    void chooseEditorIcon(int index);
    void moveSpaceTrayHighlight(int step);

    Observable<std::optional<Tray>> tray;
    Observable<int> trayHighlight;
    // Raised by each keyboard step of the highlight, after it moved: the tray's row reached takes
    // the keyboard focus then, where a screen reader reads it; the pointer's highlight is no step.
    Observable<int> trayKeyboardMoves{0};
    Observable<std::vector<Participant>> senderSuggestions;
    Observable<std::string> senderSearch;   // a new text looks up senders again
    Observable<std::string> iconSearch;     // a new text puts the tray highlight on its first row
    Observable<std::string> accountSearch;  // as the icon search
    Observable<std::string> snoozeText;     // as the icon search
    Observable<std::optional<Rect>> trayOrigin;
    Rect trayFrame{};
    TrayParts trayParts{};
    Observable<std::optional<Task>> suggestionTask;

private:
    [[nodiscard]] int trayRowCount() const;
    // Shares the inbox model's ownership: this lives exactly as long as its owner.
    [[nodiscard]] std::weak_ptr<InboxTrays> weakSelf();

    InboxTraysHost& host_;
    Fields fields_;
    std::weak_ptr<const void> owner_;
    bool snoozeFieldLostKeyboard_ = false;  // since the tray last opened
    bool todoRowHoldsKeyboard_ = false;
};

}  // namespace velmo
