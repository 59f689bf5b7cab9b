#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What a dragged step row carries: the step's id, as the JSON object {"id":"…"} under its own
// type. Any program can offer that type, so a drop reads it bounded and strictly.
struct StepDrag {
    static constexpr std::string_view kMimeType = "application/x-velmo-step+json";
    // Longer payloads are no step drag: an id is a few dozen bytes.
    static constexpr std::size_t kMaximumBytes = 4096;

    std::string id;

    [[nodiscard]] std::string encode() const;
    // Only an object whose one member "id" is a string, from at most kMaximumBytes; else none.
    [[nodiscard]] static std::optional<StepDrag> decode(std::string_view bytes) noexcept;

    bool operator==(const StepDrag&) const = default;
};

}  // namespace velmo
