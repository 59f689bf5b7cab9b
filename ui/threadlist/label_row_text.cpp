#include "ui/threadlist/label_row_text.hpp"

#include <variant>

#include "ui/values/date_bucket.hpp"

namespace velmo {

std::string searchFooterText(SearchFooter footer) {
    switch (footer) {
        case SearchFooter::end: return "That\u2019s everything.";
        case SearchFooter::truncated: return "These are the first 200. Add a word to narrow it.";
        case SearchFooter::stillFetching: return "Still getting older mail. More may turn up.";
        case SearchFooter::offline: return "Offline. These are the results on this computer.";
        case SearchFooter::providerOffer: return "Search Gmail too";
        case SearchFooter::providerSearching: return "Searching the rest of your mail in Gmail.";
        case SearchFooter::providerIncluded: return "That\u2019s everything, here and in Gmail.";
        case SearchFooter::providerFailed: return "Couldn\u2019t reach Gmail. These are the results on this computer.";
    }
    return {};
}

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
