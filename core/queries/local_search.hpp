#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/queries/search_query.hpp"

namespace velmo::LocalSearch {

// The FTS5 MATCH text for search terms and sender filters against `search_index`, or none when
// neither yields a word. Only the letters and digits of the user's text enter it, each term and
// sender value as one quoted phrase, so no typed character can become FTS5 syntax: a term gets a
// prefix star when it is no phrase and its last word has two or more characters; a sender value
// always may and is limited to the `sender` column; all pieces are joined by AND.
[[nodiscard]] std::optional<std::string> matchExpression(const std::vector<SearchQuery::Term>& terms,
                                                         const std::vector<std::string>& from) noexcept;

}  // namespace velmo::LocalSearch
