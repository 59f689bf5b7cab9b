#include "core/queries/body_text_review_pass.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content/html_plain_text.hpp"
#include "core/store/body_text_review.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message_body.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// Bodies read in one write: a few hundred texts take milliseconds, even with the HTML of large
// newsletters among them.
constexpr int kBodyTextReviewBatchSize = 200;

}  // namespace

BodyTextReviewBatch reviewBodyTexts(Connection& db, int limit) {
    BodyTextReviewBatch batch;
    for (std::optional<MessageBody>& body : BodyTextReview::take(db, limit)) {
        ++batch.reviewed;
        if (!body || !body->html || !body->text) continue;
        std::optional<std::string> text = plainTextReadAgain(*body->html, *body->text);
        if (!text) continue;
        body->text = std::move(text);
        MailRecords::update(db, *body);
        SearchIndexRow::replaceBody(db, body->accountID, body->messageID, body->text);
        ++batch.rewritten;
    }
    return batch;
}

asio::awaitable<int> reviewAllBodyTexts(Store store) {
    int rewritten = 0;
    for (;;) {
        auto work = [](Connection& db) { return reviewBodyTexts(db, kBodyTextReviewBatchSize); };
        const BodyTextReviewBatch batch = co_await store.write(std::move(work));
        rewritten += batch.rewritten;
        if (batch.reviewed < kBodyTextReviewBatchSize) co_return rewritten;
    }
}

}  // namespace velmo
