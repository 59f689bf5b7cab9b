#pragma once
#include <string>
#include <string_view>

namespace velmo {

// A reply's own words without the earlier mail it carries: a forwarded or original message and
// everything below it goes, as do quoted ("> ") lines and the attribution line or two that
// introduce a quote ("On … wrote:", "Am … schrieb", "Le … a écrit :", "El … escribió:"). An
// attribution that no quote follows stays. Runs of blank lines become one, none at either end;
// "\r\n" and a lone "\r" end lines as "\n" does. Linear in the text's length.
[[nodiscard]] std::string removingQuotedHistory(std::string_view text);

}  // namespace velmo
