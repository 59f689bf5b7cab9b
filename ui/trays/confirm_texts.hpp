#pragma once
#include <optional>
#include <string>

namespace velmo {

// The words of a confirmation panel: the question, one explanatory sentence and the confirm
// button's title, which also names the panel for assistive technologies. All shown verbatim.
struct ConfirmTexts {
    std::string title;
    std::string detail;
    std::string confirmTitle;

    // Asking before a space is removed; a space without a known name is "this space".
    [[nodiscard]] static ConfirmTexts removeSpace(const std::optional<std::string>& spaceName);

    bool operator==(const ConfirmTexts&) const = default;
};

}  // namespace velmo
