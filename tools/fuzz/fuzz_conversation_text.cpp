// What the sender newly wrote in a message, without quotes, attributions and signatures.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/conversation_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

bool isBlank(std::string_view line) noexcept { return velmo::trimSpacesAndTabs(line).empty(); }

// Checks what must hold for any message: valid UTF-8, no carriage returns, and no blank first or
// last line. Blank lines in between are allowed, so "a\n\nb" passes while "a\n" fails on its empty
// last line.
void check(const velmo::ConversationText& result) {
    const std::string& text = result.text;
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(text));
    VELMO_FUZZ_EXPECT(text.find('\r') == std::string::npos);
    if (text.empty()) {
        // With no text left, none of the three flags may be set.
        VELMO_FUZZ_EXPECT(!result.removedQuotedHistory && !result.removedSignature && !result.keepsInlineQuotes);
        return;
    }
    const std::size_t firstEnd = text.find('\n');
    const std::size_t lastStart = text.rfind('\n');
    VELMO_FUZZ_EXPECT(!isBlank(std::string_view(text).substr(0, firstEnd)));
    VELMO_FUZZ_EXPECT(!isBlank(std::string_view(text).substr(lastStart == std::string::npos ? 0 : lastStart + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace Rule = velmo::ConversationTextRule;
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [subject, rest] = velmo::fuzz::firstLineAndRest(input);
    check(Rule::conversationText(input, std::nullopt));
    // The first line serves as the subject and the rest as the message; input without a line feed
    // is all subject with an empty message.
    check(Rule::conversationText(rest, subject));
    return 0;
}
