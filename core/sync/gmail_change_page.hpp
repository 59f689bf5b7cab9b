#pragma once
#include "core/sync/change_set.hpp"

namespace velmo {

struct GmailHistoryPage;

// A page of Gmail's history listing as a change page. A page with a next page token stands at its
// last record's history id; the last page at the listing's own history id, or at its last
// record's when Gmail gave none. Never fails.
[[nodiscard]] ChangePage changePageFromGmail(const GmailHistoryPage& page);

}  // namespace velmo
