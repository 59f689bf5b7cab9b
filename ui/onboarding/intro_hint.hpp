#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace velmo {

// The keys the intro film's miniature inbox shows being pressed, in the order of their key caps;
// the raw value indexes `IntroMiniature::hints`.
enum class IntroHint { stack1, stack2, stack3, all, space1, space2, space3, archive, undo };

inline constexpr std::size_t kIntroHintCount = 9;

// The hint of a raw value, none from 9 on (and below 0).
[[nodiscard]] std::optional<IntroHint> introHint(int rawValue) noexcept;

// The text on the hint's key cap: "1" to "3", "Ctrl+0" to "Ctrl+3", the stroke the shortcut table
// binds to archiving first ("A" when it binds none) and "Ctrl+Z".
[[nodiscard]] std::string label(IntroHint hint);

}  // namespace velmo
