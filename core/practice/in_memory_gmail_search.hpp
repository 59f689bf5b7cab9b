#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/practice/in_memory_gmail.hpp"

namespace velmo {

// The search expression of a message listing (Gmail's `q`), as far as this client writes it:
// words and quoted phrases, "from:" and "to:" with a word or a quoted phrase, "has:attachment",
// "is:unread", and the "rfc822msgid:" lookup of one Message-ID. Every part must hold for a message
// to match. Words and phrases match whole words, letter case aside, in the subject, the people,
// the snippet, the text and HTML bodies and the file names; "from:" and "to:" only in those
// headers. Anything else (other operators, negation, grouping, an unclosed quote) is unreadable,
// which Gmail answers with 400.
class InMemoryGmailSearch {
public:
    // None when the expression cannot be read.
    [[nodiscard]] static std::optional<InMemoryGmailSearch> parse(std::string_view expression);

    [[nodiscard]] bool matches(const InMemoryGmail::Message& message) const;

private:
    using Words = std::vector<std::string>;

    std::vector<Words> texts_;  // each a word or a phrase, as lowered words
    std::vector<Words> from_;
    std::vector<Words> to_;
    bool hasAttachment_ = false;
    bool isUnread_ = false;
    std::optional<std::string> messageID_;
};

}  // namespace velmo
