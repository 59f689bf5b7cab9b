#include "core/store/body_text_review.hpp"

#include <cstdint>
#include <string_view>

#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kBodyTextReviewListed = R"sql(
SELECT b.account_id, b.message_id, b.html, b.text
FROM body_text_review r
LEFT JOIN message_body b ON b.account_id = r.account_id AND b.message_id = r.message_id
ORDER BY r.rowid LIMIT :limit
)sql";
constexpr std::string_view kBodyTextReviewTaken = R"sql(
DELETE FROM body_text_review WHERE rowid IN (SELECT rowid FROM body_text_review ORDER BY rowid LIMIT :limit)
)sql";

}  // namespace

std::vector<std::optional<MessageBody>> BodyTextReview::take(Connection& db, int limit) {
    const SqlArguments arguments{{":limit", std::int64_t{limit}}};
    std::vector<std::optional<MessageBody>> bodies =
        db.fetchAll(kBodyTextReviewListed, arguments, [](const Row& row) -> std::optional<MessageBody> {
            if (row.isNull(0)) return std::nullopt;
            return MessageBody::fromRow(row);
        });
    db.execute(kBodyTextReviewTaken, arguments);
    return bodies;
}

}  // namespace velmo
