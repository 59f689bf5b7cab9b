// Plain-text bodies, and the link and image-source rules they and the HTML sanitiser share: the
// body is valid UTF-8 markup of our own four elements, balanced, whose links all point into the
// message; a link target is a whole URL with a lower-case ASCII host; a resolved source is a URL of
// the kind its case names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/renderer/link_target.hpp"
#include "ui/renderer/plain_text_body.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace {

using velmo::isValidUTF8;

// Every "<" opens or closes one of the elements the conversion writes, and they nest.
void expectBalancedMarkup(std::string_view html, std::size_t linkCount) {
    // No opener is a prefix of another, so at most one can match at a given "<".
    static constexpr std::string_view kOpeners[] = {
        "<div class=\"velmo-body velmo-plain\">", "<details class=\"velmo-quote\">", "<summary>", "<div>"};
    // A stack of the element names still open, innermost last. The views point into string
    // literals, so they outlive the loop.
    std::vector<std::string_view> open;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const std::string_view rest = html.substr(at);
        bool matched = false;
        for (const auto opener : kOpeners) {
            if (rest.starts_with(opener)) {
                // Keeps the bare name, to compare with the closing tag later: in "<div class=..."
                // the first space is at 4, so substr(1, 3) gives "div".
                open.push_back(opener.substr(1, opener.find_first_of(" >") - 1));
                matched = true;
            }
        }
        // The "m0" here has to be the message key that the entry point passes to render, or no
        // link would match.
        if (rest.starts_with("<a href=\"velmo-link://m0/")) {
            const std::size_t digits = std::string_view("<a href=\"velmo-link://m0/").size();
            const std::size_t close = rest.find("\">");
            VELMO_FUZZ_EXPECT(close != std::string_view::npos && close > digits);
            // The number in the address is an index into the message's links: with three links, 0
            // to 2 pass and 3 fails. stoul throws when no number can be read, which ends the run
            // as well.
            VELMO_FUZZ_EXPECT(std::stoul(std::string(rest.substr(digits, close - digits))) < linkCount);
            open.push_back("a");
            matched = true;
        }
        if (rest.starts_with("</")) {
            const std::size_t end = rest.find('>');
            VELMO_FUZZ_EXPECT(end != std::string_view::npos && !open.empty());
            // For "</div>" the ">" is at 5, so substr(2, 3) gives "div", which must be the
            // innermost open element.
            VELMO_FUZZ_EXPECT(rest.substr(2, end - 2) == open.back());
            open.pop_back();
            matched = true;
        }
        // A "<" from the mail's own text has to arrive escaped; a bare one that starts none of the
        // known tags stops here.
        VELMO_FUZZ_EXPECT(matched);
    }
    VELMO_FUZZ_EXPECT(open.empty());
}

void expectLinkTarget(const velmo::LinkTarget& target) {
    velmo::fuzz::expectWholeUrl(target.url);
    if (target.host) {
        VELMO_FUZZ_EXPECT(isValidUTF8(*target.host));
        const std::string scheme = velmo::asciiLowercased(target.url.scheme().value_or(""));
        // Only web links are held to a lower-case host; for other schemes the host need only be
        // valid UTF-8.
        if (scheme == "http" || scheme == "https") VELMO_FUZZ_EXPECT(!velmo::fuzz::hasUpperCaseASCII(*target.host));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);

    // The parity of the size picks the flag, so both settings are reached without spending an
    // input byte on it.
    const auto message = velmo::PlainTextBody::render(input, "m0", size % 2 == 0);
    VELMO_FUZZ_EXPECT(isValidUTF8(message.bodyHTML));
    expectBalancedMarkup(message.bodyHTML, message.links.size());
    VELMO_FUZZ_EXPECT(message.trackedLinkCount <= static_cast<int>(message.bodyHTML.size()));
    for (const auto& link : message.links) expectLinkTarget(link);

    const auto [line, rest] = velmo::fuzz::firstLineAndRest(input);
    if (const auto target = velmo::LinkTarget::fromHref(line)) expectLinkTarget(*target);
    if (const auto cleaned = velmo::LinkTarget::cleaned(line)) expectLinkTarget(cleaned->target);

    // One resolver serves both sources, so what it records builds up across the loop.
    velmo::ResourceResolver resolver(velmo::RemoteContentPolicy::blocked, "m0");
    for (const std::string_view source : {line, rest}) {
        const auto resolution = resolver.resolve(source);
        if (const auto* inlined = std::get_if<velmo::ResourceResolver::Inline>(&resolution)) {
            VELMO_FUZZ_EXPECT(velmo::Url::parse(inlined->url).has_value());
        } else if (const auto* blocked = std::get_if<velmo::ResourceResolver::Blocked>(&resolution)) {
            velmo::fuzz::expectWholeUrl(*velmo::Url::parse(blocked->url));
            VELMO_FUZZ_EXPECT(resolver.blockedRemoteURLs().contains(blocked->url));
        } else if (const auto* data = std::get_if<velmo::ResourceResolver::Data>(&resolution)) {
            VELMO_FUZZ_EXPECT(data->url.starts_with("data:image/"));
        }
    }
    // Read after the loop, so that ids recorded for either source are checked.
    for (const auto& id : resolver.contentIDs()) VELMO_FUZZ_EXPECT(isValidUTF8(id) && !id.empty() && id.size() <= 512);
    return 0;
}
