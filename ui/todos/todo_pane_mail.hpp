#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace velmo {

// The mail thread a to-do is linked to, as the thread lookup last found it.
struct TodoPaneMail {
    std::optional<std::string> sender{};
    // As stored; possibly empty.
    std::string subject{};
    // The snippet's first non-empty line, trimmed of spaces and tabs; empty without one.
    std::string firstLine{};

    bool operator==(const TodoPaneMail&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoPaneMail> {
    std::size_t operator()(const velmo::TodoPaneMail& mail) const noexcept;
};
