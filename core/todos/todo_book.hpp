#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/todos/todo.hpp"

namespace velmo {

class Connection;

// A linked to-do's thread as far as this computer's mail knows it.
struct TodoThreadInfo {
    // The local account whose address is the to-do's, in any letter case.
    std::string accountID{};
    std::optional<std::string> subject{};
    // From the thread's participants (TodoSender); none when all are the user's own or none is known.
    std::optional<std::string> sender{};
    bool isUnread = false;

    bool operator==(const TodoThreadInfo&) const = default;
};

// One to-do as a list shows it; the thread only when its account and the thread are both stored.
struct TodoEntry {
    Todo todo{};
    std::optional<TodoThreadInfo> thread{};

    // What names the entry: its own title, else the thread's subject, else the subject kept when
    // it was made, each when not empty; else "(no subject)" for a linked to-do and "To-do" for
    // another.
    [[nodiscard]] std::string title() const;

    bool operator==(const TodoEntry&) const = default;
};

// The to-do lists as one read transaction saw them. Deleted to-dos and steps are in none of them.
struct TodoBook {
    // The number of done to-dos a list loads; `doneCount` counts them all.
    static constexpr std::int64_t doneLimit = 200;

    // Open top-level to-dos by due day (none first), due minute, creation and id.
    std::vector<TodoEntry> open{};
    // Done top-level to-dos, the latest completion first, at most the read's limit.
    std::vector<TodoEntry> done{};
    std::int64_t doneCount = 0;
    // Every account address and send-as address, lower-cased.
    std::set<std::string> ownAddresses{};
    // Live steps, open or done, by parent id, each list in step order; no key for a parent without.
    std::map<std::string, std::vector<Todo>> steps{};

    // Done steps of all the to-do's steps, as "1/3"; none without steps.
    [[nodiscard]] std::optional<std::string> stepProgress(const std::string& todoID) const;

    // The whole book in the caller's read transaction; throws the database's and the decoding's
    // errors. A thread's participants that are not JSON leave the entry its thread, without sender.
    [[nodiscard]] static TodoBook fetch(Connection& db, std::int64_t doneLimit);

    bool operator==(const TodoBook&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoThreadInfo> {
    std::size_t operator()(const velmo::TodoThreadInfo& info) const noexcept;
};
template <>
struct std::hash<velmo::TodoEntry> {
    std::size_t operator()(const velmo::TodoEntry& entry) const noexcept;
};
template <>
struct std::hash<velmo::TodoBook> {
    std::size_t operator()(const velmo::TodoBook& book) const noexcept;
};
