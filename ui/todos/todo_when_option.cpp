/*
 * Hashes an option over the same five fields that its defaulted equality compares, so a field
 * added to one belongs in the other.
 */
#include "ui/todos/todo_when_option.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::TodoWhenOption>::operator()(const velmo::TodoWhenOption& option) const noexcept {
    return velmo::hashFields(option.id, option.title, option.detail, option.when, option.isCurrent);
}
