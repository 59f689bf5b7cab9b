// Mail HTML to tokens, and character references.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/content/character_references.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/renderer/html_token_checks.hpp"
#include "ui/renderer/html_tokenizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    const std::vector<velmo::HTMLToken> tokens = velmo::tokenize(input);
    const std::string broken = velmo::brokenTokenRule(input, tokens);
    if (!broken.empty()) std::fprintf(stderr, "%s\n", broken.c_str());
    VELMO_FUZZ_EXPECT(broken.empty());

    // Decoding keeps UTF-8, never makes text longer (no reference's character is longer than the
    // reference), and leaves text without "&" alone.
    const std::string text = velmo::lossyUTF8(input);
    for (const bool inAttribute : {true, false}) {
        const std::string decoded = velmo::decodeCharacterReferences(text, inAttribute);
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(decoded));
        VELMO_FUZZ_EXPECT(decoded.size() <= text.size());
        if (text.find('&') == std::string::npos) VELMO_FUZZ_EXPECT(decoded == text);
    }
    return 0;
}
