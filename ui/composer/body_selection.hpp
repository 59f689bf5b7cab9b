#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "ui/composer/body_passages.hpp"

namespace velmo {

// The body editor's selection as the composer model keeps it, for writing help and dictation to
// work on. The toolkit's text view counts positions in code points, the model in UTF-16 units, and
// a focus request's cursor in characters; these convert between them without a toolkit.
struct BodySelection {
    // The selected text's bounds as UTF-16 offsets, upper just past the last selected unit; none
    // for a bare caret or a selection that reaches past the body's end.
    std::optional<BodyRange> range{};
    // Where the selection starts, in UTF-16 units; none when it starts past the body's end.
    std::optional<int> caret{};

    // The editor's selection bounds in code points of `body`, in either order; none: no selection.
    struct EditorBounds {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    [[nodiscard]] static BodySelection fromEditor(std::string_view body, std::optional<EditorBounds> bounds);
    // The editor's code-point offset of a caret `characters` characters into the body, at its
    // end when that lies past it.
    [[nodiscard]] static std::size_t editorOffset(std::string_view body, std::size_t characters) noexcept;

    bool operator==(const BodySelection&) const = default;
};

}  // namespace velmo
