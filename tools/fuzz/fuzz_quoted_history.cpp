// A reply's own words without the quoted mail it carries, checked against what the cut promises:
// only whole lines of the input, in their order, none quoted, no blank line at either end and
// never two blank lines in a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/assist/quoted_history.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = velmo::fuzz::text(data, size);
    const std::string kept = velmo::removingQuotedHistory(text);
    VELMO_FUZZ_EXPECT(kept.find('\r') == std::string::npos);
    if (kept.empty()) return 0;
    const std::string input = velmo::unifiedLineBreaks(text);
    const auto inputLines = velmo::splitText(input, '\n');
    std::size_t from = 0;
    bool lastBlank = true;
    for (std::string_view line : velmo::splitText(kept, '\n')) {
        const bool blank = line.empty();
        VELMO_FUZZ_EXPECT(!(blank && lastBlank));
        if (!blank) {
            // White space alone is blank; a space carrying a combining mark is not.
            VELMO_FUZZ_EXPECT(!velmo::trimWhitespaceAndNewlines(line).empty());
            const std::size_t first = line.find_first_not_of(" \t");
            VELMO_FUZZ_EXPECT(line[first] != '>');
            while (from < inputLines.size() && inputLines[from] != line) ++from;
            VELMO_FUZZ_EXPECT(from < inputLines.size());
            ++from;
        }
        lastBlank = blank;
    }
    VELMO_FUZZ_EXPECT(!lastBlank);
    return 0;
}
