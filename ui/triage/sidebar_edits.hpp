#pragma once
// The user's own changes to the sidebar (a space order, an icon or tint, a removal, an edited or
// new space) show at once and are saved after. A snapshot the source read before a save landed
// would undo such a change on screen when it arrives, so each change is laid over every snapshot
// until its save has ended and the first snapshot of a reading begun after that has come: from
// then on the sidebar shows the source's word, whether the save kept the change or not.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/observation/observable.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"

namespace velmo {

class SidebarEdits {
public:
    // Changes a sidebar in place; it runs on the shown sidebar and again on each later snapshot,
    // where what it names may be missing.
    using Edit = std::function<void(SidebarSnapshot&)>;
    using Ticket = std::uint64_t;
    using Save = std::function<asio::awaitable<void>()>;

    explicit SidebarEdits(Observable<SidebarSnapshot>& shown) : shown_(shown) {}
    SidebarEdits(const SidebarEdits&) = delete;
    SidebarEdits& operator=(const SidebarEdits&) = delete;

    // The owner whose lifetime a save's task shares.
    void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // Applies `edit` to the shown sidebar and holds it over snapshots until saved().
    Ticket show(Edit edit);
    // The edit's save has ended, kept or failed: a new reading is asked for, whose first snapshot
    // ends the edit. Without a reading running the edit ends now.
    void saved(Ticket ticket);
    // show(), then `save` on `main`, then saved() when the save ends. Without a save (an edit that
    // puts back what the source holds, after a save failed) saved() follows at once.
    void showAndSave(Edit edit, const asio::any_io_executor& main, Save save);

    // Set by the model: starts a new reading of the source's sidebar, false when none is running.
    std::function<bool()> readAgain{};
    // A new reading of the source's sidebar begins; its number, which its snapshots carry.
    std::uint64_t beginReading() { return ++reading_; }
    [[nodiscard]] std::uint64_t reading() const noexcept { return reading_; }
    // A snapshot of the current reading with every edit still held laid over it, in the order they
    // were made; the edits whose save ended before this reading began end here.
    [[nodiscard]] SidebarSnapshot laidOver(SidebarSnapshot stored);
    [[nodiscard]] bool holdsAny() const noexcept { return !held_.empty(); }

private:
    struct Held {
        Ticket ticket;
        Edit edit;
        std::optional<std::uint64_t> endsAtReading;
    };

    Observable<SidebarSnapshot>& shown_;
    std::weak_ptr<void> owner_;
    std::vector<Held> held_;
    Ticket nextTicket_ = 0;
    std::uint64_t reading_ = 0;
};

}  // namespace velmo
