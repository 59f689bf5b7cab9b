#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/icon.hpp"
#include "ui/observation/observable.hpp"
#include "ui/search/search_scope.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_summary.hpp"
#include "ui/triage/inbox_tray.hpp"
#include "ui/triage/sidebar_edits.hpp"

namespace velmo {

class Feedback;
class TodoListModel;

// The inbox model as triage sees it: the window's list, selection, tray and sidebar that triage
// reads and changes, by reference, and the few moves of the inbox it asks for. The inbox model is
// the one host; it outlives the triage model it owns.
class TriageHost {
public:
    using Date = std::chrono::system_clock::time_point;
    using Row = ThreadListLayout::Row;
    using Wait = std::function<asio::awaitable<void>(Duration)>;
    using WaitForAction = std::function<asio::awaitable<void>(Date)>;

    // The inbox's own fields that triage works on.
    struct Fields {
        const Observable<ThreadListLayout, Announce::always>& layout;
        const Observable<int>& layoutVersion;
        Observable<std::optional<Row>>& selectedRow;
        Observable<std::optional<ThreadSummary>>& openThread;
        const Observable<std::optional<InboxTray>>& tray;
        Observable<int>& trayHighlight;
        Observable<std::string>& iconSearch;
        const Observable<std::string>& snoozeText;
        Observable<std::optional<Rect>>& trayOrigin;
        Observable<SidebarSnapshot>& sidebar;
        SidebarEdits& sidebarEdits;  // every change of the shown sidebar goes through it
        const Observable<std::shared_ptr<TodoListModel>, Announce::always>& todos;
        const std::map<std::string, std::string>& spaceNames;  // by space id
        const std::shared_ptr<Feedback>& feedback;
        const std::function<void(std::string text)>& announce;  // read out by assistive technology
        const Calendar& calendar;
        const Locale& locale;
        const Clock& clock;
        const Clock& actionClock;
        const WaitForAction& waitForAction;
        const Wait& noticeWait;
        const asio::any_io_executor& mainExecutor;
    };

    TriageHost() = default;
    TriageHost(const TriageHost&) = delete;
    TriageHost& operator=(const TriageHost&) = delete;

    // Opens the tray, replacing any open one; closes the open one.
    virtual void openTray(const InboxTray& opened) = 0;
    virtual void closeTray() = 0;
    // A command of the list's keys, as the inbox performs it.
    virtual void perform(const InboxCommand& command) = 0;
    virtual void selectRow(Row row, bool open) = 0;
    [[nodiscard]] virtual bool isSearching() const = 0;
    [[nodiscard]] virtual SearchScope searchScope() const = 0;
    // Space names and account labels again after the sidebar's spaces changed here.
    virtual void refreshNames() = 0;
    // The icon grid's icons, and choosing one in the space editor.
    [[nodiscard]] virtual std::vector<Icon> iconOptions() const = 0;
    virtual void chooseEditorIcon(int index) = 0;

protected:
    virtual ~TriageHost() = default;
};

}  // namespace velmo
