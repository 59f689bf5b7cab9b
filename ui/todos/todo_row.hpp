#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "core/todos/todo_book.hpp"
#include "core/todos/todo_lists.hpp"

namespace velmo {

// One row of the to-do list. Its `id` stays while its content changes, so selection and
// animation follow a row across rebuilds, while equality sees every change of the content.
struct TodoRow {
    // The heading of a group; `count` to-dos are listed under it.
    struct Header {
        TodoLists::Group group{};
        std::int64_t count = 0;
        bool operator==(const Header&) const = default;
    };
    // The fold of done to-dos: `count` done in the book, shown under it while `isOpen`.
    struct DoneFold {
        std::int64_t count = 0;
        bool isOpen = false;
        bool operator==(const DoneFold&) const = default;
    };

    std::variant<Header, TodoEntry, DoneFold> value;

    // "header." and the group's raw value, the to-do's own id, or "done".
    [[nodiscard]] std::string id() const;
    // The entry of a to-do row; none for a header or the fold.
    [[nodiscard]] const TodoEntry* entry() const noexcept;

    bool operator==(const TodoRow&) const = default;
};

}  // namespace velmo

// The case's position, then the payload in field order, a group by its raw text.
template <>
struct std::hash<velmo::TodoRow> {
    std::size_t operator()(const velmo::TodoRow& row) const noexcept;
};
