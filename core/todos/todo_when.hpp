#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/todos/todo_day.hpp"

namespace velmo {

// When a to-do is due: a day, and on it perhaps a minute of the day (14:30 is 870). A minute
// exists only with a day and lies within 0 to 1439, so 1440 is 23:59 of the same day, not the
// next one. Made only through `make`, which keeps that.
class TodoWhen {
public:
    static constexpr std::int64_t kLastMinute = 1439;

    // No day and no minute.
    TodoWhen() = default;
    // The minute held within 0 to 1439; dropped without a day.
    [[nodiscard]] static TodoWhen make(std::optional<TodoDay> day, std::optional<std::int64_t> minute = std::nullopt) noexcept;
    [[nodiscard]] static TodoWhen none() noexcept { return TodoWhen(); }

    [[nodiscard]] const std::optional<TodoDay>& day() const noexcept { return day_; }
    [[nodiscard]] const std::optional<std::int64_t>& minute() const noexcept { return minute_; }

    bool operator==(const TodoWhen&) const = default;

private:
    std::optional<TodoDay> day_;
    std::optional<std::int64_t> minute_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoWhen> {
    std::size_t operator()(const velmo::TodoWhen& when) const noexcept;
};
