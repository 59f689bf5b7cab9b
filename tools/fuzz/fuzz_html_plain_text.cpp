// HTML bodies to readable text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/content/html_plain_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = velmo::plainText(velmo::fuzz::text(data, size));
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(text));
    // No blank lines at either end, never two in a row.
    VELMO_FUZZ_EXPECT(text.empty() || (text.front() != '\n' && text.back() != '\n'));
    VELMO_FUZZ_EXPECT(text.find("\n\n\n") == std::string::npos);
    return 0;
}
