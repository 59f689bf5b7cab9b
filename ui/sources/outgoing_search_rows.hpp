#pragma once
// The result rows of a search of the drafts or the scheduled mail, which live in the composer's
// back end, not in the mail store: each draft or scheduled send that passes the search becomes one
// row of a single "Results" section. Pure: everything comes from the arguments.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/queries/search_query.hpp"
#include "ui/search/search_scope.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

struct ResolvedSearch;

// The rows of the scope: drafts in the composer's order, dated `now` minus their position in
// `drafts` in seconds (filtered ones count); scheduled sends earliest first. A draft that any send
// status names, whatever its phase, is on its way out and is left out. Other scopes, and a query
// for unread mail, give none. With `accountID` only that account's drafts and sends count.
[[nodiscard]] std::vector<ThreadSummary> outgoingSearchRows(const SearchScope& scope, const SearchQuery& query,
                                                            const std::optional<std::string>& accountID,
                                                            const std::vector<ComposeDraft>& drafts,
                                                            const std::vector<ComposeSendStatus>& statuses,
                                                            std::chrono::system_clock::time_point now);

// One send as a row: none unless it is scheduled with a chosen time, in the account (when one is
// given), the query asks for no attachment, and its recipients and subject hold every `to:` and
// `from:` value and every highlight term.
[[nodiscard]] std::optional<ThreadSummary> scheduledSearchRow(const ComposeSendStatus& status,
                                                              const std::optional<std::string>& accountID,
                                                              const SearchQuery& query,
                                                              const std::vector<std::string>& terms);

// The snapshot of such rows: no section without rows, else one "Results" section; its summary
// says the mailbox is complete, not cut and without a provider search.
[[nodiscard]] ThreadListSnapshot outgoingSearchSnapshot(const ThreadQuery& query, const ResolvedSearch& resolved,
                                                        const ListPhase& phase, std::vector<ThreadSummary> rows);

}  // namespace velmo
