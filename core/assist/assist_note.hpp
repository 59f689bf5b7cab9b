#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// A memory text of the writing help with the time of its last change.
struct AssistNote {
    std::string text{};
    Timestamp updatedAt{};

    bool operator==(const AssistNote&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::AssistNote> {
    std::size_t operator()(const velmo::AssistNote& note) const noexcept {
        return velmo::hashFields(note.text, note.updatedAt);
    }
};
