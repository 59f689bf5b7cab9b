/*
 * Builds the removal panel's three texts, of which the question alone depends on the name: "Work"
 * gives "Remove Work?".
 */
#include "ui/trays/confirm_texts.hpp"

namespace velmo {

ConfirmTexts ConfirmTexts::removeSpace(const std::optional<std::string>& spaceName) {
    return {"Remove " + spaceName.value_or("this space") + "?",
            "The space and its rules leave the sidebar. Its mail stays in All and in Gmail.", "Remove space"};
}

}  // namespace velmo
