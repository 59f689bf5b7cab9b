/*
 * Picks a label row's text by the alternative an item's variant holds: a bucket title for a date
 * header, the footer's own text for a footer, otherwise nothing.
 */
#include "ui/threadlist/label_row_text.hpp"

#include <variant>

#include "ui/listlayout/date_bucket.hpp"

namespace velmo {

std::optional<LabelRowText> labelRowText(const ThreadListLayout::Item& item) {
    using Item = ThreadListLayout::Item;
    if (const auto* date = std::get_if<Item::DateHeader>(&item.value)) {
        return LabelRowText{std::string(title(date->bucket)), true};
    }
    const auto* footer = std::get_if<Item::FooterRow>(&item.value);
    if (!footer) return std::nullopt;
    return LabelRowText{footer->footer.text().text, false};
}

}  // namespace velmo
