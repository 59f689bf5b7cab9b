/*
 * Picks one source to search for a thread, its newest message in SQLite or else the thread's own
 * row, and passes it to LoginSecretRule if its date is fresh. Both queries fill the same
 * Candidate, so the freshness test and the choice between body and snippet serve either source.
 * The Store overload runs the Connection overload inside one read.
 */
#include "core/queries/login_secret_query.hpp"

#include "core/store/store.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::LoginSecretQuery {
namespace {

// The body is optional: a message whose body is not downloaded yet still gives a row.
constexpr std::string_view kNewestMessage = R"sql(SELECT m.date, b.text, b.html, t.subject, t.snippet
FROM message m
JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id
LEFT JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id
WHERE m.account_id = :accountID AND m.thread_id = :threadID
ORDER BY m.date DESC, m.id DESC LIMIT 1)sql";
// Columns are read by position: subject and snippet are 1 and 2 here but 3 and 4 in
// kNewestMessage, so a changed SELECT needs its row lambda changed too.
constexpr std::string_view kThread = R"sql(SELECT last_date, subject, snippet FROM thread WHERE account_id = :accountID AND id = :threadID)sql";

struct Candidate {
    Timestamp date;
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::optional<std::string> subject;
    std::optional<std::string> snippet;
    bool isMessage = false;
};

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// The view points into the given string, so the Candidate must outlive it.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

}  // namespace

std::optional<LoginSecret> secret(Connection& db, std::string_view accountID, std::string_view threadID,
                                  std::chrono::system_clock::time_point now) {
    const SqlArguments key{{":accountID", accountID}, {":threadID", threadID}};
    auto candidate = db.fetchOne(kNewestMessage, key, [](const Row& row) {
        return Candidate{Timestamp{row.int64(0)}, row.optionalText(1), row.optionalText(2), row.optionalText(3),
                         row.optionalText(4), true};
    });
    if (!candidate) {
        // The thread's messages are gone but its row stays: its last date and snippet stand in.
        candidate = db.fetchOne(kThread, key, [](const Row& row) {
            return Candidate{Timestamp{row.int64(0)}, std::nullopt, std::nullopt, row.optionalText(1),
                             row.optionalText(2), false};
        });
    }
    // A stale newest message ends the lookup; older ones are not tried.
    if (!candidate || !LoginSecretRule::isFresh(candidate->date.date(), now)) return std::nullopt;
    // One filled part is enough: with empty text but non-empty HTML, the snippet is not used.
    if (candidate->isMessage && (!isEmpty(candidate->text) || !isEmpty(candidate->html))) {
        return LoginSecretRule::detect(view(candidate->subject), view(candidate->text), view(candidate->html));
    }
    // No body yet, or an empty one: the snippet is what there is to search.
    return LoginSecretRule::detect(view(candidate->subject), view(candidate->snippet), view(candidate->html));
}

asio::awaitable<std::optional<LoginSecret>> secret(Store& store, std::string accountID, std::string threadID,
                                                   std::chrono::system_clock::time_point now) {
    try {
        // Capturing by reference works because the by-value strings live in the coroutine frame
        // until the read completes.
        co_return co_await store.read([&](Connection& db) { return secret(db, accountID, threadID, now); });
    } catch (const std::exception& error) {
        // Cancellation is rethrown so that it isn't mistaken for a lookup that found nothing.
        if (isCancellation(error)) throw;
        co_return std::nullopt;
    }
}

}  // namespace velmo::LoginSecretQuery
