#pragma once
#include <string>
#include <string_view>

namespace velmo {

struct SearchQuery;

// A search text value made safe for Gmail's query syntax: double quotes and the grouping
// brackets ( ) { } become spaces, runs of white space one space, and a value of several words is
// wrapped in double quotes so that Gmail reads it as one phrase. May come back empty.
[[nodiscard]] std::string gmailSearchPhrase(std::string_view text) noexcept;

// The search as Gmail's `q`: terms (phrases quoted), from: and to: values, has:attachment,
// is:unread, in that order. Spaces are local and never sent. Empty when nothing can be sent.
[[nodiscard]] std::string gmailSearchQuery(const SearchQuery& query) noexcept;

}  // namespace velmo
