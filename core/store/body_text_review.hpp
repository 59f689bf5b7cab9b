#pragma once
#include <optional>
#include <vector>

#include "core/store/message_body.hpp"

namespace velmo {

class Connection;

// The stored bodies whose text, once read from their HTML, is to be read again
// (`body_text_review`): a migration lists them when the reader of HTML has learnt more than the
// program that stored them knew, and a pass of the program that reads HTML takes them.
namespace BodyTextReview {

// The first `limit` entries of the list, in the order they were listed, each with its body as
// stored (none where it is no longer stored), and the entries go. Runs in the caller's write
// transaction, so a failure further on keeps them listed.
[[nodiscard]] std::vector<std::optional<MessageBody>> take(Connection& db, int limit);

}  // namespace BodyTextReview

}  // namespace velmo
