#include "core/sync/gmail_change_page.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

GmailHistoryPage page(std::optional<std::vector<GmailHistoryRecord>> history, std::optional<std::string> nextPageToken,
                      std::optional<std::string> historyId) {
    GmailHistoryPage page;
    page.history = std::move(history);
    page.nextPageToken = std::move(nextPageToken);
    page.historyId = std::move(historyId);
    return page;
}

TEST(GmailChangePage, StandsAtTheMarkerOfItsPlaceInTheListing) {
    GmailHistoryRecord first;
    first.id = "101";
    first.messagesAdded = std::vector<GmailHistoryMessage>{{GmailMessageRef{"m1", "t1", std::nullopt}}};
    GmailHistoryRecord second;
    second.id = "102";
    const std::vector<GmailHistoryRecord> records{first, second};
    const struct {
        const char* name;
        GmailHistoryPage page;
        std::optional<std::string> marker;
    } cases[] = {
        {"a page with more to come: its last record", page(records, "p2", "190"), "102"},
        {"the last page: the listing's history id", page(records, std::nullopt, "190"), "190"},
        {"the last page without a history id: its last record", page(records, std::nullopt, std::nullopt), "102"},
        {"no records on the last page", page(std::nullopt, std::nullopt, "190"), "190"},
        {"no records and no history id", page(std::nullopt, std::nullopt, std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangePage page = changePageFromGmail(c.page);
        EXPECT_EQ(page.marker, c.marker);
        EXPECT_EQ(page.nextCursor, c.page.nextPageToken);
        EXPECT_EQ(page.changes, ChangeSet(c.page.history.value_or(std::vector<GmailHistoryRecord>{})));
    }
}

}  // namespace
}  // namespace velmo
