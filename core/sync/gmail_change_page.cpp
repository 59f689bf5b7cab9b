#include "core/sync/gmail_change_page.hpp"

#include <vector>

#include "core/gmail/gmail_wire.hpp"

namespace velmo {

ChangePage changePageFromGmail(const GmailHistoryPage& page) {
    ChangePage result{
        .changes = ChangeSet(page.history.value_or(std::vector<GmailHistoryRecord>{})),
        .nextCursor = page.nextPageToken,
    };
    result.marker = result.nextCursor || !page.historyId ? result.changes.lastMarker : page.historyId;
    return result;
}

}  // namespace velmo
