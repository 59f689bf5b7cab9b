#include "core/sync/gmail_change_page.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

GmailHistoryPage gmailChangePagePage(std::optional<std::vector<GmailHistoryRecord>> history, std::optional<std::string> nextPageToken,
                      std::optional<std::string> historyId) {
    GmailHistoryPage historyPage;
    historyPage.history = std::move(history);
    historyPage.nextPageToken = std::move(nextPageToken);
    historyPage.historyId = std::move(historyId);
    return historyPage;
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
        {"a page with more to come: its last record", gmailChangePagePage(records, "p2", "190"), "102"},
        {"the last page: the listing's history id", gmailChangePagePage(records, std::nullopt, "190"), "190"},
        {"the last page without a history id: its last record", gmailChangePagePage(records, std::nullopt, std::nullopt), "102"},
        {"no records on the last page", gmailChangePagePage(std::nullopt, std::nullopt, "190"), "190"},
        {"no records and no history id", gmailChangePagePage(std::nullopt, std::nullopt, std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangePage gmailChangePagePage = changePageFromGmail(c.page);
        EXPECT_EQ(gmailChangePagePage.marker, c.marker);
        EXPECT_EQ(gmailChangePagePage.nextCursor, c.page.nextPageToken);
        EXPECT_EQ(gmailChangePagePage.changes, ChangeSet(c.page.history.value_or(std::vector<GmailHistoryRecord>{})));
    }
}

}  // namespace
}  // namespace velmo
