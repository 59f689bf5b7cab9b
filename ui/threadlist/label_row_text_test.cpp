/*
 * Checks the text and header flag of each kind of layout item against a table of expected values.
 */
#include "ui/threadlist/label_row_text.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(LabelRowText, NamesDateHeadersAndFootersAndNothingElse) {
    using Item = ThreadListLayout::Item;
    using Footer = ThreadListLayout::Footer;
    // Headers expect true and footers false, so a swapped flag fails even when the words match.
    // Threads and section headers expect nullopt, not an empty text.
    const std::vector<std::pair<Item, std::optional<LabelRowText>>> cases = {
        {{Item::DateHeader{DateBucket::thisWeek}}, LabelRowText{"This week", true}},
        {{Item::FooterRow{Footer::end()}}, LabelRowText{"That\u2019s everything.", false}},
        {{Item::FooterRow{Footer::loadingMore()}}, LabelRowText{"Loading earlier mail.", false}},
        {{Item::FooterRow{Footer::search(SearchFooter::offline)}},
         LabelRowText{"Offline. These are the results on this computer.", false}},
        {{Item::Thread{0, 3}}, std::nullopt},
        {{Item::SectionHeader{0}}, std::nullopt},
    };
    for (const auto& [item, text] : cases) EXPECT_EQ(labelRowText(item), text);
}

}  // namespace
}  // namespace velmo
