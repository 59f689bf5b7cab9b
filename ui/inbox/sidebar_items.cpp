/*
 * Answers which context menu items a sidebar target offers, performs them, and carries out the
 * space moves, removals and mark-read runs behind them. Building the menu and performing an item
 * share one check, so an item the menu leaves out also does nothing when asked for directly. Space
 * ids are looked up in the current sidebar snapshot whenever they are used, because positions
 * shift with moves and removals. Moves and removals show their result first and hand over a
 * coroutine for the source's part. Marking read collects ids off the main executor and comes back
 * to it to act on the triage model.
 */
#include "ui/inbox/sidebar_items.hpp"

#include <asio/strand.hpp>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/inbox/inbox_trays.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

using SidebarItem = SidebarMenu::Item;

// Quietly, as the undo of the change that put the threads in: the window's redo puts them back.
asio::awaitable<void> takeOutAndRemoveSpace(std::shared_ptr<InboxSource> source, std::shared_ptr<ThreadActions> actions,
                                            std::string spaceID, std::vector<ThreadID> threads) {
    // With no threads to take out the caller passes null actions, and the removal alone runs.
    // Otherwise the await completes the taking out before the removal starts, and the removal
    // follows whatever outcome is returned.
    if (actions && !threads.empty()) {
        ThreadAction takingOut = ThreadAction::removeFromSpace(spaceID);
        co_await actions->perform(std::move(takingOut), std::move(threads));
    }
    co_await source->removeSpace(std::move(spaceID));
}
using SidebarTarget = SidebarMenu::Target;
using ListStream = InboxStream<ThreadListSnapshot>;

// The sidebar's position of the first space with that id.
std::optional<std::size_t> sidebarSpaceIndex(const SidebarSnapshot& sidebar, const std::string& spaceID) {
    const auto found = std::find_if(sidebar.spaces.begin(), sidebar.spaces.end(),
                                    [&](const SpaceSummary& space) { return space.id == spaceID; });
    if (found == sidebar.spaces.end()) return std::nullopt;
    return static_cast<std::size_t>(found - sidebar.spaces.begin());
}

std::vector<std::string> sidebarSpaceIDs(const SidebarSnapshot& sidebar) {
    std::vector<std::string> ids;
    ids.reserve(sidebar.spaces.size());
    for (const auto& space : sidebar.spaces) ids.push_back(space.id);
    return ids;
}

// The listed spaces first, in that order (a repeated id places its space once, where it is first
// listed), then the others in the order they had.
void placeSpaces(SidebarSnapshot& sidebar, const std::vector<std::string>& spaceIDs) {
    // A reference, not a copy: the id lookups in the loop below still read this list, so entries
    // are copied out of it and it stays whole until the assignment at the end.
    const auto& shown = sidebar.spaces;
    std::vector<SpaceSummary> ordered;
    ordered.reserve(shown.size());
    // Marks positions rather than ids. With s1, s2, s3 shown and s3, gone, s2, s3 listed,
    // positions 2 and 1 are placed, the unknown id and the second s3 are skipped, and the loop
    // after it appends s1, giving s3, s2, s1.
    std::vector<bool> placed(shown.size(), false);
    for (const auto& id : spaceIDs) {
        const auto index = sidebarSpaceIndex(sidebar, id);
        if (!index || placed[*index]) continue;
        placed[*index] = true;
        ordered.push_back(shown[*index]);
    }
    for (std::size_t index = 0; index < shown.size(); ++index) {
        if (!placed[index]) ordered.push_back(shown[index]);
    }
    // Each position went into the new list exactly once, so a list of ids, however incomplete, can
    // neither drop nor double a space.
    sidebar.spaces = std::move(ordered);
}

// Null when the target is not a space. The pointer leads into the target, so it must not be kept
// longer than the target.
const std::string* targetSpaceID(const SidebarTarget& target) {
    const auto* space = std::get_if<SidebarTarget::Space>(&target.value);
    return space ? &space->id : nullptr;
}

// The unread threads of the stream's first snapshot, section by section in list order; none when
// the stream ends before one. The stream is read on a worker and the rows, which a store-backed
// slice reads from the database page by page, on the blocking pool: neither waits on the main
// thread.
asio::awaitable<std::vector<ThreadID>> unreadThreadsOfFirstSnapshot(std::shared_ptr<ListStream> stream) {
    auto first = co_await stream->next();
    if (!first) co_return std::vector<ThreadID>{};
    // The closure takes the sections with it, so the rows can be read on another thread without
    // touching this coroutine's snapshot.
    auto gather = [sections = std::move(first->sections)] {
        std::vector<ThreadID> ids;
        for (const auto& section : sections) {
            for (ThreadSlice::Index index = 0; index < section.threads.count(); ++index) {
                // Fetched once per index into a local row, so the unread test and the id come from
                // the same read and the id can be moved out.
                ThreadSummary row = section.threads[index];
                if (row.isUnread) ids.push_back(std::move(row.id));
            }
        }
        return ids;
    };
    co_return co_await AsyncRuntime::shared().runBlocking(std::move(gather));
}

// Holds the triage model weakly while it waits for the snapshot, which may take any length of
// time, and so does not keep the inbox model alive.
asio::awaitable<void> markFirstSnapshotRead(std::weak_ptr<TriageModel> weak, std::shared_ptr<ListStream> stream) {
    auto collect = [stream = std::move(stream)] { return unreadThreadsOfFirstSnapshot(stream); };
    // Collecting runs on a strand of the worker pool; the lines after the await use the triage
    // model and are back on the executor this coroutine was spawned on.
    std::vector<ThreadID> ids =
        co_await runOn(asio::make_strand(AsyncRuntime::shared().workers()), std::move(collect));
    // Looked at only after the wait, since the model may have gone or its actions may have been
    // cleared meanwhile. With no unread ids nothing is performed either.
    const auto triage = weak.lock();
    if (!triage || !triage->actions || ids.empty()) co_return;
    triage->perform(ThreadAction::markRead(), std::move(ids), false);
}

}  // namespace

SidebarItems::SidebarItems(SidebarItemsHost& host, Fields fields) : host_(host), fields_(fields) {}

bool SidebarItems::hasSpace(const std::string& spaceID) const {
    return sidebarSpaceIndex(fields_.sidebar.get(), spaceID).has_value();
}

// The single gate for the menu and for performing. It reads the current services and sidebar on
// each call, so an answer holds only until one of them changes.
bool SidebarItems::canPerformSidebarItem(SidebarMenu::Item item, const SidebarMenu::Target& target) const {
    const std::string* spaceID = targetSpaceID(target);
    const bool isKnownSpace = spaceID && hasSpace(*spaceID);
    const auto& triage = fields_.triageModel;
    const auto& sidebar = fields_.sidebar.get();
    switch (item) {
        case SidebarItem::newSpace: return triage.spaceEditing != nullptr;
        case SidebarItem::newSpaceFromMyTeam:
        case SidebarItem::newSpaceFromVIPs:
        case SidebarItem::newSpaceFromTools: return triage.spaceEditing && triage.spaceEditing->offersTemplates();
        case SidebarItem::showAllMail: return true;
        case SidebarItem::open:
            if (std::holds_alternative<SidebarTarget::EmptySpace>(target.value)) return false;
            // A target that is not a space can be opened at any time; a space must still be
            // listed.
            return !spaceID || isKnownSpace;
        case SidebarItem::rename:
        case SidebarItem::editRules: return triage.spaceEditing && isKnownSpace;
        case SidebarItem::changeIcon:
        // Needs no editing service, unlike renaming and editing rules: it is enough that the
        // sidebar lists the space.
        case SidebarItem::removeSpace: return isKnownSpace;
        // Writing notes are not offered for a space here.
        case SidebarItem::writingNotes: return false;
        case SidebarItem::markAllRead: {
            // For a space that is not listed the query is none, so past this line the lookup of a
            // space's index finds one.
            if (!triage.actions || !markAllReadQuery(target)) return false;
            if (spaceID) return sidebar.spaces[*sidebarSpaceIndex(sidebar, *spaceID)].unreadCount > 0;
            if (std::holds_alternative<SidebarTarget::All>(target.value)) return sidebar.allUnreadCount > 0;
            // No unread count is consulted for a destination, so the item is offered there even
            // when nothing is unread.
            return true;
        }
        case SidebarItem::moveUp:
        case SidebarItem::moveDown: return spaceID && canMoveSpace(*spaceID, item == SidebarItem::moveUp);
    }
    // Each case above returns, so this is reached only by a value outside the listed items.
    return false;
}

void SidebarItems::performSidebarItem(SidebarMenu::Item item, const SidebarMenu::Target& target) {
    // Also what makes the dereferences of the space id below valid: the items that use it are
    // refused unless the target is a listed space.
    if (!canPerformSidebarItem(item, target)) return;
    const std::string* spaceID = targetSpaceID(target);
    auto& triage = fields_.triageModel;
    switch (item) {
        case SidebarItem::newSpace: triage.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name); return;
        case SidebarItem::newSpaceFromMyTeam: triage.newSpace(SpaceTemplate::myTeam); return;
        case SidebarItem::newSpaceFromVIPs: triage.newSpace(SpaceTemplate::vips); return;
        case SidebarItem::newSpaceFromTools: triage.newSpace(SpaceTemplate::fromTools); return;
        case SidebarItem::showAllMail: fields_.search.openSearch("in:all "); return;
        case SidebarItem::open:
            if (spaceID) {
                host_.showPlace(Place::space(*spaceID));
            } else if (const auto* destination = std::get_if<SidebarTarget::OfDestination>(&target.value)) {
                auto& region = fields_.keyboardRegion;
                // The keyboard moves to the sidebar only when it was in the list; in another
                // region it stays where it is.
                if (region.get() == InboxKeyboardRegion::list) region.set(InboxKeyboardRegion::sidebar);
                host_.showDestination(destination->destination);
            } else {
                // The empty area does not get here, since the check at the top refuses to open it.
                host_.showPlace(Place::all());
            }
            return;
        case SidebarItem::rename: triage.openSpaceEditor(*spaceID, SpaceEditorState::Field::name); return;
        case SidebarItem::editRules: triage.openSpaceEditor(*spaceID, SpaceEditorState::Field::rule); return;
        case SidebarItem::changeIcon: fields_.trays.openTray(InboxTray{InboxTray::SpaceIcon{*spaceID}}); return;
        case SidebarItem::removeSpace: fields_.trays.openTray(InboxTray{InboxTray::RemoveSpace{*spaceID}}); return;
        case SidebarItem::writingNotes: return;
        case SidebarItem::markAllRead: markAllRead(target); return;
        case SidebarItem::moveUp:
        case SidebarItem::moveDown: askToMoveSpace(*spaceID, item == SidebarItem::moveUp); return;
    }
}

std::vector<SidebarMenu::Entry> SidebarItems::sidebarMenuEntries(const SidebarMenu::Target& target) const {
    return SidebarMenu::entries(target, [&](SidebarItem item) { return canPerformSidebarItem(item, target); });
}

std::optional<SidebarMenu::Key> SidebarItems::sidebarMenuKey(SidebarMenu::Item item,
                                                           const SidebarMenu::Target& target) const {
    if (item != SidebarItem::open) return std::nullopt;
    if (const std::string* spaceID = targetSpaceID(target)) {
        const auto index = sidebarSpaceIndex(fields_.sidebar.get(), *spaceID);
        // Positions count from 0 and keys from 1: position 8 gets "9", and position 9, the tenth
        // space, gets no key.
        if (!index || *index > 8) return std::nullopt;
        return SidebarMenu::Key{std::to_string(*index + 1), true};
    }
    if (const auto* destination = std::get_if<SidebarTarget::OfDestination>(&target.value)) {
        const auto* stack = std::get_if<Destination::OneStack>(&destination->destination.value);
        if (!stack) return std::nullopt;
        // The order here decides the digits: fyi is at offset 1 and so gets "2". A stack left out
        // of the array has no key.
        constexpr StackKind kStackOrder[] = {StackKind::mustSee, StackKind::fyi, StackKind::low};
        const auto found = std::find(std::begin(kStackOrder), std::end(kStackOrder), stack->stack);
        if (found == std::end(kStackOrder)) return std::nullopt;
        return SidebarMenu::Key{std::to_string(found - std::begin(kStackOrder) + 1), false};
    }
    if (std::holds_alternative<SidebarTarget::All>(target.value)) return SidebarMenu::Key{"0", true};
    return std::nullopt;
}

bool SidebarItems::canMoveSpace(const std::string& spaceID, bool up) const {
    const auto index = sidebarSpaceIndex(fields_.sidebar.get(), spaceID);
    if (!index) return false;
    // Up needs a space before it and down one after it. Of three spaces, position 2 cannot go
    // down, because 3 < 3 is false.
    return up ? *index > 0 : *index + 1 < fields_.sidebar->spaces.size();
}

void SidebarItems::askToMoveSpace(const std::string& spaceID, bool up) {
    if (onMoveSpace) {
        onMoveSpace(spaceID, up);
    } else {
        moveSpace(spaceID, up);
    }
}

std::optional<std::vector<std::string>> SidebarItems::moveSpace(const std::string& spaceID, bool up) {
    if (!canMoveSpace(spaceID, up)) return std::nullopt;
    const std::size_t index = *sidebarSpaceIndex(fields_.sidebar.get(), spaceID);
    // Within the list in both directions, because the check above has already refused the first
    // space going up and the last going down.
    const std::size_t neighbour = up ? index - 1 : index + 1;
    std::vector<std::string> before = sidebarSpaceIDs(fields_.sidebar.get());
    std::vector<std::string> moved = before;
    std::swap(moved[index], moved[neighbour]);
    setSpaceOrder(moved);
    return before;
}

void SidebarItems::setSpaceOrder(const std::vector<std::string>& spaceIDs) {
    SidebarSnapshot ordered = fields_.sidebar.get();
    placeSpaces(ordered, spaceIDs);
    const std::vector<std::string> orderedIDs = sidebarSpaceIDs(ordered);
    // Compares what the sidebar would become, not the list passed in, so a partial list that leads
    // to the present order is neither shown again nor saved.
    if (orderedIDs == sidebarSpaceIDs(fields_.sidebar.get())) return;
    // The edit carries the full order of ids instead of the snapshot built above, so applying it
    // rearranges whichever snapshot it is given and keeps that one's names and counts.
    fields_.sidebarEdits.showAndSave([orderedIDs](SidebarSnapshot& shown) { placeSpaces(shown, orderedIDs); },
                                     fields_.mainExecutor,
                                     [held = fields_.source, orderedIDs] { return held->setSpaceOrder(orderedIDs); });
}

void SidebarItems::askToRemoveSpace(const std::string& spaceID) {
    if (hasSpace(spaceID)) fields_.trays.openTray(InboxTray{InboxTray::RemoveSpace{spaceID}});
}

void SidebarItems::confirmSpaceRemoval() {
    const auto& open = fields_.trays.tray.get();
    // A different tray, or none, makes the confirmation do nothing.
    const auto* removal = open ? std::get_if<InboxTray::RemoveSpace>(&open->value) : nullptr;
    if (!removal) return;
    // Copied before the tray closes, because the removal points into the tray's own value.
    const std::string spaceID = removal->spaceID;
    fields_.trays.closeTray();
    removeSpace(spaceID);
}

void SidebarItems::removeSpace(const std::string& spaceID, std::vector<ThreadID> takenOut) {
    const auto index = sidebarSpaceIndex(fields_.sidebar.get(), spaceID);
    if (!index) return;
    // Copied while the space is still listed; the announcement at the end needs it after the space
    // has left the sidebar.
    const std::string name = fields_.sidebar->spaces[*index].name;
    // Comes before the local removal, so that whoever follows the change of place still finds the
    // space in the sidebar.
    if (fields_.query->spaceID == spaceID) host_.showPlace(Place::all());
    std::shared_ptr<ThreadActions> actions = takenOut.empty() ? nullptr : fields_.triageModel.actions;
    fields_.triageModel.removeSpaceLocally(
        spaceID, [held = fields_.source, actions = std::move(actions), spaceID, takenOut = std::move(takenOut)] {
            return takeOutAndRemoveSpace(held, actions, spaceID, takenOut);
        });
    if (fields_.announce) fields_.announce("Removed " + name);
}

// Starts from an empty query, so the shown list's search never carries over to marking read.
std::optional<ThreadQuery> SidebarItems::markAllReadQuery(const SidebarMenu::Target& target) const {
    ThreadQuery unread;
    unread.filters.unreadOnly = true;
    if (const std::string* spaceID = targetSpaceID(target)) {
        if (!hasSpace(*spaceID)) return std::nullopt;
        unread.spaceID = *spaceID;
        return unread;
    }
    if (const auto* destination = std::get_if<SidebarTarget::OfDestination>(&target.value)) {
        // A destination is taken within the place shown now, so it keeps the current space and
        // account. A space or all mail ignores both.
        unread.spaceID = fields_.query->spaceID;
        unread.accountID = fields_.query->accountID;
        unread.destination = destination->destination;
        return unread;
    }
    if (std::holds_alternative<SidebarTarget::All>(target.value)) return unread;
    return std::nullopt;
}

void SidebarItems::markAllRead(const SidebarMenu::Target& target) {
    // Checked here as well, since this can be called without going through the menu; no list is
    // opened when nothing could be marked.
    if (!fields_.triageModel.actions) return;
    auto unread = markAllReadQuery(target);
    if (!unread) return;
    // Opened before the task is spawned, so the query reflects the place shown at the moment of
    // the call, even if the user moves on before the snapshot arrives.
    auto stream = std::make_shared<ListStream>(fields_.source->threads(std::move(*unread)));
    // Shares the inbox model's ownership: the triage model lives exactly as long as its owner.
    const std::weak_ptr<TriageModel> weak = std::shared_ptr<TriageModel>(owner_.lock(), &fields_.triageModel);
    // The task captures just the weak pointer and the stream. When no owner was set, or it has
    // gone, the weak pointer is already expired and the run ends without marking.
    Task::spawn(fields_.mainExecutor, [weak, stream] { return markFirstSnapshotRead(weak, stream); });
}

}  // namespace velmo
