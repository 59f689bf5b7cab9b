#include "ui/threadlist/label_row_text.hpp"

#include <variant>

#include "ui/values/date_bucket.hpp"

namespace velmo {

std::optional<LabelRowText> labelRowText(const ThreadListLayout::Item& item) {
    using Item = ThreadListLayout::Item;
    using Footer = ThreadListLayout::Footer;
    if (const auto* date = std::get_if<Item::DateHeader>(&item.value)) {
        return LabelRowText{std::string(title(date->bucket)), true};
    }
    const auto* footer = std::get_if<Item::FooterRow>(&item.value);
    if (!footer) return std::nullopt;
    if (const auto* search = std::get_if<Footer::Search>(&footer->footer.value)) {
        return LabelRowText{searchFooterText(search->footer), false};
    }
    if (std::holds_alternative<Footer::LoadingMore>(footer->footer.value)) {
        return LabelRowText{"Loading earlier mail.", false};
    }
    return LabelRowText{"That\u2019s everything.", false};
}

}  // namespace velmo
