#include "core/todos/todo_when.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

TodoWhen TodoWhen::make(std::optional<TodoDay> day, std::optional<std::int64_t> minute) noexcept {
    TodoWhen when;
    when.day_ = day;
    if (day && minute) when.minute_ = std::clamp<std::int64_t>(*minute, 0, kLastMinute);
    return when;
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoWhen>::operator()(const velmo::TodoWhen& when) const noexcept {
    return velmo::hashFields(when.day(), when.minute());
}
