#pragma once
// Switching accounts from the keyboard: while the switch key is held, each press highlights the
// next account (all accounts included) in the order they were last shown, an overlay appears once
// the hold lasts, and letting go shows the highlighted one. Main thread only.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/format/locale.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class InboxModel;
class PaletteRecents;

class AccountQuickSwitch : public std::enable_shared_from_this<AccountQuickSwitch> {
public:
    // The hold the application gives before the overlay shows.
    static constexpr std::chrono::milliseconds kHoldDelay{200};

    using Wait = std::function<asio::awaitable<void>(Duration)>;

    // One place to switch to, as the inbox's account choices give it.
    struct Entry {
        std::string id;  // "accounts.all", or the account's id
        Place place;     // all mail, or the account
        std::string title;
        std::optional<std::string> detail{};
        std::int64_t unreadCount = 0;
        bool isCurrent = false;  // the inbox shows this place now; a shown space counts as all accounts

        // "Work, 1,234 unread, current": the title, the detail, the unread count in the locale's
        // digits when there is one, and whether it is current.
        [[nodiscard]] std::string spokenText(const Locale& locale) const;

        bool operator==(const Entry&) const = default;
    };

    struct Options {
        std::shared_ptr<InboxModel> inbox;
        std::shared_ptr<PaletteRecents> recents;
        Duration holdDelay = kHoldDelay;
        asio::any_io_executor mainExecutor;  // where the reveal waits
        Wait wait{};                         // the hold's wait; a monotonic sleep when empty
    };

    // Attaches the recents to the inbox's changes of place, in place of the inbox they followed
    // before: the place left is recorded, then the place entered.
    [[nodiscard]] static std::shared_ptr<AccountQuickSwitch> make(Options options);
    ~AccountQuickSwitch();
    AccountQuickSwitch(const AccountQuickSwitch&) = delete;
    AccountQuickSwitch& operator=(const AccountQuickSwitch&) = delete;

    // One press of the switch key. The first press of a switch (two accounts at least) closes the
    // inbox's tray and highlights the place shown last before this one (`forward`) or the last
    // entry, and starts the hold; each further press steps the highlight, wrapping around, and
    // shows the overlay at once. The highlighted entry is spoken.
    void advance(bool forward);
    // The key was let go: shows the highlighted entry's place and ends the switch. An account is
    // shown; all accounts only replaces an account view, never a space's.
    void commit();
    // A click on an entry of the overlay: highlights it and commits.
    void choose(int index);
    // Ends the switch without a change of place.
    void cancel();
    void cancelIfActive();
    // Shows the overlay now, or once the hold delay passed; only while a switch is in progress.
    void reveal();
    void scheduleReveal();

    // The current place first, then the others from the most recently shown, then those never
    // shown in the order of the account choices.
    [[nodiscard]] std::vector<Entry> makeEntries() const;
    // The place a quick switch goes back to: the second entry; none with fewer than two accounts.
    [[nodiscard]] std::optional<Entry> quickTarget() const;
    // Outside a switch, shows the quick target's place as `commit` would.
    void switchToQuickTarget();

    Observable<bool> isActive;   // between the first press and the release or cancel
    Observable<bool> isVisible;  // the overlay shows
    Observable<std::vector<Entry>> entries;  // built once when a switch starts; empty outside one
    Observable<int> highlight;
    std::function<void(std::string text)> announce{};  // read out by assistive technology

private:
    struct Private {};

public:
    AccountQuickSwitch(Private, Options options);

private:
    [[nodiscard]] Place currentPlace() const;
    void show(const Place& place);

    std::shared_ptr<InboxModel> inbox_;
    std::shared_ptr<PaletteRecents> recents_;
    Duration holdDelay_;
    asio::any_io_executor main_;
    Wait wait_;
    std::optional<Task> revealTask_{};
};

}  // namespace velmo
