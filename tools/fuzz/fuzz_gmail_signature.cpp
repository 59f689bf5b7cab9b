// Gmail's HTML signatures to plain text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gmail/gmail_signature.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = velmo::GmailSignature::plainText(velmo::fuzz::text(data, size));
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(text));
    // Words are one space apart, lines never begin or end with one, and blank lines are single
    // and never at either end.
    VELMO_FUZZ_EXPECT(text.find_first_of("\t") == std::string::npos);
    VELMO_FUZZ_EXPECT(text.find("\u00A0") == std::string::npos);
    VELMO_FUZZ_EXPECT(text.find("  ") == std::string::npos);
    VELMO_FUZZ_EXPECT(text.find(" \n") == std::string::npos && text.find("\n ") == std::string::npos);
    VELMO_FUZZ_EXPECT(text.empty() || (text.front() != '\n' && text.back() != '\n'));
    VELMO_FUZZ_EXPECT(text.empty() || (text.front() != ' ' && text.back() != ' '));
    VELMO_FUZZ_EXPECT(text.find("\n\n\n") == std::string::npos);
    return 0;
}
