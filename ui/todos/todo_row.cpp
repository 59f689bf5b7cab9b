/*
 * Gives list rows an identity and a hash by visiting the variant they hold. The two differ on
 * purpose: the id leaves out counts and the fold's state, while the hash takes them in, as
 * equality does.
 */
#include "ui/todos/todo_row.hpp"

#include <type_traits>

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::string TodoRow::id() const {
    return std::visit(
        [](const auto& row) -> std::string {
            using Case = std::decay_t<decltype(row)>;
            if constexpr (std::is_same_v<Case, Header>) {
                return "header." + std::string(rawValue(row.group));
            } else if constexpr (std::is_same_v<Case, TodoEntry>) {
                return row.todo.id;
            } else {
                // There is one fold per id, so a count going from 3 to 4 changes its hash but not
                // its id. A further variant case would also land in this branch.
                return "done";
            }
        },
        value);
}

// Points into this row, so it must not be kept beyond it.
const TodoEntry* TodoRow::entry() const noexcept { return std::get_if<TodoEntry>(&value); }

}  // namespace velmo

std::size_t std::hash<velmo::TodoRow>::operator()(const velmo::TodoRow& row) const noexcept {
    return std::visit(
        [&row](const auto& shown) {
            using Case = std::decay_t<decltype(shown)>;
            if constexpr (std::is_same_v<Case, velmo::TodoRow::Header>) {
                return velmo::hashFields(row.value.index(), velmo::rawValue(shown.group), shown.count);
            } else if constexpr (std::is_same_v<Case, velmo::TodoEntry>) {
                return velmo::hashFields(row.value.index(), shown);
            } else {
                return velmo::hashFields(row.value.index(), shown.count, shown.isOpen);
            }
        },
        row.value);
}
