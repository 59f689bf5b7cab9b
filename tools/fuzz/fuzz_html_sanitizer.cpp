// Mail HTML through the tokenizer and the sanitiser: whatever the input, the body is valid UTF-8,
// well nested, re-tokenises to the tags written and holds nothing the hostile corpus may not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_sanitizer_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    // The first byte picks the policy, so both kinds of source rule are exercised.
    const auto policy = size > 0 && (data[0] & 1) != 0 ? velmo::RemoteContentPolicy::allowed
                                                         : velmo::RemoteContentPolicy::blocked;
    const velmo::HTMLSanitizer sanitizer{{.remoteContent = policy, .messageKey = "m0", .collapsesQuotedText = true}};
    const velmo::SanitizedMessage result = sanitizer.sanitize(input);
    const std::string broken = velmo::brokenSanitizedBodyRule(result.bodyHTML, policy);
    if (!broken.empty()) std::fprintf(stderr, "%s\n", broken.c_str());
    VELMO_FUZZ_EXPECT(broken.empty());
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(result.styleSheet));
    VELMO_FUZZ_EXPECT(result.styleSheet.find("</") == std::string::npos);
    return 0;
}
