#pragma once
#include <asio/awaitable.hpp>

namespace velmo {

class Connection;
class Store;

// Reading the texts of the bodies listed for review (BodyTextReview) again from their HTML:
// where a text was read from the HTML and reads otherwise now, it is written again, and the
// message's full-text row with it. Any other text (a message's own plain-text part) stays.
struct BodyTextReviewBatch {
    int reviewed = 0;   // entries taken from the list; fewer than asked once it is empty
    int rewritten = 0;  // texts written again

    bool operator==(const BodyTextReviewBatch&) const = default;
};

// At most `limit` entries, in the caller's write transaction.
BodyTextReviewBatch reviewBodyTexts(Connection& db, int limit);

// The whole list, one write per batch so that no write holds the store for long; how many
// texts were written again. Throws the store's errors; the batches written before stay.
[[nodiscard]] asio::awaitable<int> reviewAllBodyTexts(Store store);

}  // namespace velmo
