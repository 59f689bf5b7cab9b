/*
 * Filters and sorts a book's open entries into the groups and lists on show, and counts them for
 * badges. One selection routine does the work: it builds a sort key per kept entry, sorts the keys
 * and returns pointers into the caller's vector. The functions that return entries copy from those
 * pointers at the end, while the counts and the thread lookup scan the entries directly.
 */
#include "core/todos/todo_lists.hpp"

#include <algorithm>
#include <tuple>

#include "core/todos/todo_wording.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::TodoLists {
namespace {

// The sort fields of an entry, read once so that a sort does not clamp minutes per comparison.
struct TodoListKey {
    // Points into the caller's entries, so a key must not outlive them or a change that moves
    // them.
    const TodoEntry* entry;
    std::optional<TodoDay> day;
    std::optional<std::int64_t> minute;

    explicit TodoListKey(const TodoEntry& of) : entry(&of) {
        const TodoWhen when = of.todo.when();
        day = when.day();
        minute = when.minute();
    }
    // False sorts before true, so using this as a sort field puts timed entries first.
    [[nodiscard]] bool isUntimed() const noexcept { return !minute.has_value(); }
    // A tuple of references, so comparing copies no strings. The id settles equal creation times;
    // std::sort is not stable and would otherwise leave such entries in no fixed order.
    [[nodiscard]] auto made() const noexcept { return std::tie(entry->todo.createdAt, entry->todo.id); }
};

bool todoListNoDateOrder(const TodoListKey& a, const TodoListKey& b) { return a.made() < b.made(); }

// Timed before untimed first, so a to-do at 09:00 today leads one overdue for a week.
bool todoListTodayOrder(const TodoListKey& a, const TodoListKey& b) {
    // The 0 for a missing minute never competes with a real 00:00, because the untimed flag is
    // compared earlier and already separates the two.
    return std::tuple(a.isUntimed(), a.day, a.minute.value_or(0), a.made()) <
           std::tuple(b.isUntimed(), b.day, b.minute.value_or(0), b.made());
}

// The day decides first.
bool todoListUpcomingOrder(const TodoListKey& a, const TodoListKey& b) {
    // An untimed to-do for tomorrow therefore comes before one at 08:00 the day after; the timed
    // flag matters only within one day.
    return std::tuple(a.day, a.isUntimed(), a.minute.value_or(0), a.made()) <
           std::tuple(b.day, b.isUntimed(), b.minute.value_or(0), b.made());
}

template <class Keep, class Order>
std::vector<const TodoEntry*> todoListSelection(const std::vector<TodoEntry>& entries, Keep keep, Order order) {
    std::vector<TodoListKey> keys;
    for (const TodoEntry& entry : entries) {
        // Open entries only, whatever the caller's filter says, so the filters below test nothing
        // but the due day.
        if (entry.todo.isOpen() && keep(entry.todo.dueDay)) keys.emplace_back(entry);
    }
    std::sort(keys.begin(), keys.end(), order);
    std::vector<const TodoEntry*> selected;
    selected.reserve(keys.size());
    for (const TodoListKey& key : keys) selected.push_back(key.entry);
    return selected;
}

std::vector<TodoEntry> todoListCopies(const std::vector<const TodoEntry*>& refs) {
    std::vector<TodoEntry> copies;
    copies.reserve(refs.size());
    for (const TodoEntry* entry : refs) copies.push_back(*entry);
    return copies;
}

}  // namespace

std::string_view title(Group group) noexcept {
    switch (group) {
        case Group::noDate: return TodoWording::kNoDate;
        case Group::today: return TodoWording::kToday;
        case Group::upcoming: return "Upcoming";
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // still warn when a new group is left out.
    return TodoWording::kNoDate;
}

std::vector<GroupRefs> groupRefs(const std::vector<TodoEntry>& entries, const TodoDay& today) {
    std::vector<GroupRefs> result;
    // Drops empty groups, so callers must not expect three results or find a group by its
    // position.
    const auto add = [&result](Group group, std::vector<const TodoEntry*> members) {
        if (!members.empty()) result.push_back({.group = group, .entries = std::move(members)});
    };
    add(Group::noDate, todoListSelection(
                           entries, [](const std::optional<TodoDay>& day) { return !day; }, todoListNoDateOrder));
    // Shares the Today list's selection, so group and list cannot disagree. The three filters (no
    // day, up to today, after today) put each open entry in exactly one group.
    add(Group::today, dueTodayRefs(entries, today));
    add(Group::upcoming,
        todoListSelection(
            entries, [&today](const std::optional<TodoDay>& day) { return day && *day > today; },
            todoListUpcomingOrder));
    return result;
}

std::vector<GroupEntries> groups(const std::vector<TodoEntry>& entries, const TodoDay& today) {
    std::vector<GroupEntries> result;
    // The pointers lead into `entries`, not into this temporary result, so copying from them is
    // valid here.
    for (const GroupRefs& group : groupRefs(entries, today)) {
        result.push_back({.group = group.group, .entries = todoListCopies(group.entries)});
    }
    return result;
}

std::vector<const TodoEntry*> dueTodayRefs(const std::vector<TodoEntry>& entries, const TodoDay& day) {
    return todoListSelection(
        entries, [&day](const std::optional<TodoDay>& due) { return due && *due <= day; }, todoListTodayOrder);
}

std::vector<TodoEntry> dueToday(const std::vector<TodoEntry>& entries, const TodoDay& day) {
    return todoListCopies(dueTodayRefs(entries, day));
}

std::int64_t dueCount(const std::vector<TodoEntry>& entries, const TodoDay& day) noexcept {
    // The same condition as in `dueTodayRefs`, without sorting or copying. Change both together,
    // or a badge will differ from the length of its list.
    return std::count_if(entries.begin(), entries.end(), [&day](const TodoEntry& entry) {
        return entry.todo.isOpen() && entry.todo.dueDay && *entry.todo.dueDay <= day;
    });
}

std::int64_t undatedCount(const std::vector<TodoEntry>& entries) noexcept {
    return std::count_if(entries.begin(), entries.end(),
                         [](const TodoEntry& entry) { return entry.todo.isOpen() && !entry.todo.dueDay; });
}

std::optional<TodoEntry> openTodo(const TodoThreadLink& link, const std::vector<TodoEntry>& entries) {
    const TodoEntry* found = nullptr;
    for (const TodoEntry& entry : entries) {
        const Todo& todo = entry.todo;
        // The address must be known to exist before the next line dereferences it.
        if (!todo.isOpen() || !todo.accountEmail || todo.threadID != link.threadID) continue;
        // Only the entry's side is folded; a link holding capitals would match nothing.
        if (lowercased(*todo.accountEmail) != link.accountEmail) continue;
        // Keeps the smallest creation time and id over the whole scan. Stopping at the first match
        // would depend on the order of `entries`, which a book sorts by due day.
        if (found == nullptr || std::tie(todo.createdAt, todo.id) < std::tie(found->todo.createdAt, found->todo.id)) {
            found = &entry;
        }
    }
    if (found == nullptr) return std::nullopt;
    return *found;
}

}  // namespace velmo::TodoLists
