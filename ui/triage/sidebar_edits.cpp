#include "ui/triage/sidebar_edits.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/async/task.hpp"

namespace velmo {
namespace {

asio::awaitable<void> saveThenEnd(std::weak_ptr<SidebarEdits> weak, SidebarEdits::Ticket ticket,
                                  SidebarEdits::Save save) {
    std::exception_ptr failure;
    try {
        co_await save();
    } catch (...) {
        // Passed on below, once the edit no longer waits for a save that has ended.
        failure = std::current_exception();
    }
    if (const auto edits = weak.lock()) edits->saved(ticket);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

SidebarEdits::Ticket SidebarEdits::show(Edit edit) {
    shown_.edit([&](SidebarSnapshot& sidebar) { edit(sidebar); });
    const Ticket ticket = ++nextTicket_;
    held_.push_back(Held{ticket, std::move(edit), std::nullopt});
    return ticket;
}

void SidebarEdits::saved(Ticket ticket) {
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const Held& held) { return held.ticket == ticket; });
    if (found == held_.end()) return;
    // A snapshot of the running reading may have been read before the save landed; only a
    // reading begun from here on is sure to have seen it.
    found->endsAtReading = reading_ + 1;
    if (!readAgain || !readAgain()) {
        std::erase_if(held_, [&](const Held& held) { return held.ticket == ticket; });
    }
}

void SidebarEdits::showAndSave(Edit edit, const asio::any_io_executor& main, Save save) {
    const Ticket ticket = show(std::move(edit));
    if (!save) {
        saved(ticket);
        return;
    }
    const std::weak_ptr<SidebarEdits> weak = std::shared_ptr<SidebarEdits>(owner_.lock(), this);
    Task::spawn(main, [weak, ticket, save = std::move(save)] { return saveThenEnd(weak, ticket, save); });
}

SidebarSnapshot SidebarEdits::laidOver(SidebarSnapshot stored) {
    std::erase_if(held_, [&](const Held& held) { return held.endsAtReading && *held.endsAtReading <= reading_; });
    for (const auto& held : held_) held.edit(stored);
    return stored;
}

}  // namespace velmo
