#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/todos/todo_book.hpp"
#include "core/todos/todo_day.hpp"
#include "core/todos/todo_thread_link.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// What the to-do list shows of a book's entries: the open ones in the groups No date, Today and
// Upcoming, the Today list alone, the counts of the badges and the open to-do of a thread. Only
// open entries count. Nothing here reads a clock or a calendar: the caller's today is the boundary
// between Today and Upcoming, and a due minute never moves a to-do between groups.
namespace TodoLists {

// In the order the groups are shown.
enum class Group { noDate, today, upcoming };

// The group's header: "No date", "Today", "Upcoming".
[[nodiscard]] std::string_view title(Group group) noexcept;

struct GroupEntries {
    Group group{};
    std::vector<TodoEntry> entries{};

    bool operator==(const GroupEntries&) const = default;
};

// A group's members as pointers into the entries given, for readers that need no copies (the
// list's selectable ids are read on every keystroke in a note).
struct GroupRefs {
    Group group{};
    std::vector<const TodoEntry*> entries{};
};

// The groups in the order No date, Today, Upcoming, each in its own order, without the empty ones.
// No date: by creation. Today: every timed to-do before every untimed one, each part by due day
// (the most overdue first), the timed by minute, then creation. Upcoming: by due day, on a day
// the timed by minute before the untimed, then creation. Every order ends with the id.
[[nodiscard]] std::vector<GroupEntries> groups(const std::vector<TodoEntry>& entries, const TodoDay& today);
// The same groups, pointing into `entries`, which must outlive them.
[[nodiscard]] std::vector<GroupRefs> groupRefs(const std::vector<TodoEntry>& entries, const TodoDay& today);
// The open entries due on or before `day`, in the Today order: the whole Today place.
[[nodiscard]] std::vector<TodoEntry> dueToday(const std::vector<TodoEntry>& entries, const TodoDay& day);
[[nodiscard]] std::vector<const TodoEntry*> dueTodayRefs(const std::vector<TodoEntry>& entries, const TodoDay& day);
[[nodiscard]] std::int64_t dueCount(const std::vector<TodoEntry>& entries, const TodoDay& day) noexcept;
[[nodiscard]] std::int64_t undatedCount(const std::vector<TodoEntry>& entries) noexcept;
// The open entry linked to the thread, its stored address compared lower-cased with the link's
// (which is lower case); of several the earliest made, then the smallest id, as the store's
// query for a thread's open to-do chooses.
[[nodiscard]] std::optional<TodoEntry> openTodo(const TodoThreadLink& link, const std::vector<TodoEntry>& entries);

}  // namespace TodoLists

template <>
struct RawNames<TodoLists::Group> {
    static constexpr std::pair<TodoLists::Group, std::string_view> table[] = {
        {TodoLists::Group::noDate, "noDate"},
        {TodoLists::Group::today, "today"},
        {TodoLists::Group::upcoming, "upcoming"},
    };
};

}  // namespace velmo
