#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/mail_address.hpp"

namespace velmo {

// What tone learning keeps of a sent mail: the user's own words only, without forwarded or quoted
// mail, signatures, addresses and the recipients' names, which become the masks below.
class ToneSampleStripper {
public:
    ToneSampleStripper() = delete;

    static constexpr std::string_view nameMask = "[name]";
    static constexpr std::string_view addressMask = "[address]";
    // Matched case-insensitively; every match becomes addressMask. The matches are found by a
    // linear scan that gives this expression's result, never by a backtracking search.
    static constexpr std::string_view addressPattern = R"((?:mailto:)?[A-Z0-9._%+'-]+@[A-Z0-9.-]+\.[A-Z]{2,})";

    // The text with every match of addressPattern, searched left to right as a regular-expression
    // engine does (the leftmost match, its greedy end, the search going on after it), replaced by
    // addressMask. A backtracking search of that expression is quadratic (a long run of letters
    // without "@", or "a@" followed by a long run of "a."), so the matches are found outwards from
    // each "@" instead, in time linear in the text.
    [[nodiscard]] static std::string maskingAddresses(std::string_view text);

    // The cleaned body, at most ToneLearning::maxCharacters user-perceived characters, or none
    // when nothing but white space is left. `signatures` are the account's signature texts.
    [[nodiscard]] static std::optional<std::string> clean(std::string_view body,
                                                          const std::vector<MailAddress>& recipients,
                                                          const std::vector<std::string>& signatures);
};

}  // namespace velmo
