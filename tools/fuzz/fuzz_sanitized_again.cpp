// Sanitised output through the sanitiser again: it must come back unchanged. The sanitiser cleans
// a value before it checks it, so what it wrote is what it checked, and a second pass, which
// checks the written text, finds nothing more to clean or refuse.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_tokenizer.hpp"
#include "ui/renderer/link_target.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace {

using velmo::RemoteContentPolicy;

velmo::CSSSanitizer sanitizer(RemoteContentPolicy policy) {
    return velmo::CSSSanitizer(std::make_shared<velmo::ResourceResolver>(policy, "m0"));
}

void expectSame(std::string_view once, const std::string& twice, const char* what) {
    if (once == twice) return;
    std::fprintf(stderr, "%s changed when sanitised again:\n  once:  %.*s\n  twice: %s\n", what,
                 static_cast<int>(once.size()), once.data(), twice.c_str());
    VELMO_FUZZ_EXPECT(once == twice);
}

// The reserved height of a blocked image, which the sanitiser adds after the mail's declarations
// in a property name no mail may use: a second pass rightly drops it.
std::string_view withoutReservedHeight(std::string_view style) {
    const std::size_t at = style.rfind("--velmo-h:");
    if (at == std::string_view::npos || (at > 0 && style[at - 1] != ';')) return style;
    return style.substr(0, at == 0 ? 0 : at - 1);
}

std::string resolvedURL(const velmo::ResourceResolver::Resolution& resolution) {
    return std::visit(
        [](const auto& outcome) -> std::string {
            if constexpr (requires { outcome.url; }) {
                return outcome.url;
            } else {
                return "(dropped)";
            }
        },
        resolution);
}

std::string withoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    for (const auto policy : {RemoteContentPolicy::blocked, RemoteContentPolicy::allowed}) {
        const std::string sheet = sanitizer(policy).sanitize(input);
        expectSame(sheet, sanitizer(policy).sanitize(sheet), "a style sheet");
        const std::string declarations = sanitizer(policy).sanitizeDeclarations(input);
        expectSame(declarations, sanitizer(policy).sanitizeDeclarations(declarations), "a style attribute");
    }

    // The first byte picks the policy of the HTML pass.
    const auto policy = size > 0 && (data[0] & 1) != 0 ? RemoteContentPolicy::allowed : RemoteContentPolicy::blocked;
    const velmo::HTMLSanitizer html{{.remoteContent = policy, .messageKey = "m0", .collapsesQuotedText = true}};
    const velmo::SanitizedMessage message = html.sanitize(input);
    for (const velmo::HTMLToken& token : velmo::tokenize(message.bodyHTML)) {
        const auto* tag = std::get_if<velmo::HTMLStartTag>(&token);
        if (tag == nullptr) continue;
        for (const velmo::HTMLAttribute& attribute : tag->attributes) {
            if (attribute.name == "style") {
                const std::string_view style = withoutReservedHeight(attribute.value);
                expectSame(style, sanitizer(policy).sanitizeDeclarations(style), "a written style attribute");
            } else if (tag->name == "img" && attribute.name == "src") {
                // A blocked image's placeholder is a data image, which resolves to itself too.
                velmo::ResourceResolver resolver(policy, "m0");
                expectSame(attribute.value, resolvedURL(resolver.resolve(attribute.value)), "an image source");
            }
        }
    }
    for (const velmo::LinkTarget& link : message.links) {
        const auto again = velmo::LinkTarget::cleaned(link.url.text());
        VELMO_FUZZ_EXPECT(again && again->target == link && !again->wasTracked);
    }
    // The body's sheets are joined by line feeds, which a second pass passes over between rules.
    expectSame(withoutLineFeeds(message.styleSheet), withoutLineFeeds(sanitizer(policy).sanitize(message.styleSheet)),
               "the body's style sheet");
    return 0;
}
