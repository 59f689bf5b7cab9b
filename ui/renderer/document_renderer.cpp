/*
 * Turns a thread of mail into one XHTML page and keeps what is needed to answer questions about it
 * later. Each message gets a key from its position, and its sanitised body, scoped style, links
 * and counts are gathered under that key. The head is put together after the loop over the
 * messages, because one message that allows remote content changes the policy of the whole page.
 * The lookups on a rendered page read back the keys and links stored while rendering.
 */
#include "ui/renderer/document_renderer.hpp"

#include <bit>
#include <utility>

#include "platform/hash/hash_fields.hpp"
#include "platform/url/url.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/plain_text_body.hpp"

namespace velmo {
namespace {

constexpr std::string_view kDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
// Joined as opening, image sources, closing: the space that ends this piece and the semicolon that
// starts the closing one belong to the policy's syntax.
constexpr std::string_view kPolicyOpening = "default-src 'none'; img-src ";
constexpr std::string_view kPolicyClosing = "; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";
constexpr std::string_view kBlockedImageSources = "velmo-cid: data:";
// Adds a custom scheme and no https source, so a remote image can load only through a
// velmo-remote: URL.
constexpr std::string_view kAllowedImageSources = "velmo-cid: data: velmo-remote:";
constexpr std::string_view kViewportMeta = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
constexpr std::string_view kColorSchemeMeta = "<meta name=\"color-scheme\" content=\"light dark\">";

// FNV-1a over every input, each piece after its length so that neighbouring strings cannot trade
// bytes, finished with a 64-bit mixer so that nearby inputs spread over the whole value.
class Fingerprint {
public:
    void add(std::string_view bytes) noexcept {
        // The cast picks the 64-bit overload even where size_t is another type, which would fit
        // several overloads equally well. With lengths in front, "ab" then "c" feeds 2 a b 1 c,
        // while "a" then "bc" feeds 1 a 2 b c.
        add(static_cast<std::uint64_t>(bytes.size()));
        for (const char c : bytes) byte(static_cast<unsigned char>(c));
    }
    // An absent text feeds a single 0 byte and an empty one feeds a 1 and eight zero bytes of
    // length, so the two differ. The view is spelled out because a std::string converts to a view
    // and to an optional alike.
    void add(const std::optional<std::string>& text) noexcept {
        add(text.has_value());
        if (text) add(std::string_view(*text));
    }
    // A char pointer would land here, as pointer to bool outranks a conversion to string_view;
    // text must be passed as a view.
    void add(bool flag) noexcept { byte(flag ? 1 : 0); }
    void add(double value) noexcept { add(std::bit_cast<std::uint64_t>(value)); }
    void add(std::uint64_t value) noexcept {
        // Low byte first by shifting, so the result does not depend on the machine's byte order.
        for (int shift = 0; shift < 64; shift += 8) byte(static_cast<unsigned char>(value >> shift));
    }
    void add(const RendererColor& colour) noexcept {
        for (const double channel : {colour.red, colour.green, colour.blue, colour.alpha}) add(channel);
    }
    void add(const RendererTheme::Palette& palette) noexcept {
        // Listed by hand in a fixed order: a colour added to the palette reaches the fingerprint
        // only once it is listed here too.
        for (const auto* colour : {&palette.surface, &palette.sunken, &palette.textPrimary, &palette.textSecondary,
                                   &palette.accent, &palette.separator}) {
            add(*colour);
        }
    }
    void add(const RendererTheme& theme) noexcept {
        add(theme.light);
        add(theme.dark);
        add(std::string_view(theme.typography.fontFamily));
        add(std::string_view(theme.typography.monospacedFontFamily));
        for (const double measure : {theme.typography.baseFontSize, theme.typography.secondaryFontSize,
                                     theme.typography.lineHeight, theme.layout.maxContentWidth,
                                     theme.layout.contentInset, theme.layout.blockSpacing, theme.layout.cornerRadius,
                                     theme.layout.hairline}) {
            add(measure);
        }
        add(theme.paper.surface);
        add(theme.paper.brightness);
        add(theme.paper.cornerRadius);
    }

    [[nodiscard]] std::uint64_t value() const noexcept {
        // Each step can be undone modulo 2^64 (the multipliers are odd), so two different states
        // never finish as the same value.
        std::uint64_t mixed = state_;
        mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
        return mixed ^ (mixed >> 31);
    }

private:
    void byte(unsigned char value) noexcept {
        state_ ^= value;
        state_ *= 0x100000001b3ULL;
    }

    // Not zero, or leading zero bytes would leave the state unchanged.
    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

void addRenderer(Fingerprint& print, const DocumentRenderer& renderer) noexcept {
    print.add(renderer.theme);
    for (const auto* text : {&renderer.strings.showQuotedText, &renderer.strings.hideQuotedText,
                             &renderer.strings.copyLink}) {
        print.add(std::string_view(*text));
    }
}

std::int64_t fingerprintOf(const RenderDocument& document, const DocumentRenderer& renderer) {
    Fingerprint print;
    print.add(std::string_view(document.id));
    print.add(static_cast<std::uint64_t>(document.messages.size()));
    for (const RenderMessage& message : document.messages) {
        print.add(std::string_view(message.id));
        print.add(message.html);
        print.add(message.text);
        print.add(message.remoteContent == RemoteContentPolicy::allowed);
    }
    addRenderer(print, renderer);
    return std::bit_cast<std::int64_t>(print.value());
}

// Non-empty HTML wins even when there is a text as well; a message with neither is rendered as an
// empty plain text.
SanitizedMessage sanitizedBody(const RenderMessage& message, const std::string& key) {
    if (message.html && !message.html->empty()) {
        const HTMLSanitizer sanitizer{
            {.remoteContent = message.remoteContent, .messageKey = key, .collapsesQuotedText = true}};
        return sanitizer.sanitize(*message.html);
    }
    return PlainTextBody::render(message.text.value_or(std::string()), key, true);
}

}  // namespace

RenderedDocument DocumentRenderer::render(const RenderDocument& document) const {
    RenderedDocument rendered;
    rendered.documentID = document.id;
    rendered.messages.reserve(document.messages.size());
    std::string articles;
    std::string messageStyles;
    for (std::size_t i = 0; i < document.messages.size(); ++i) {
        const RenderMessage& message = document.messages[i];
        // Taken from the position, so it stays unique when two messages share an id. A letter and
        // digits need no escaping in the attribute and the selector below.
        const std::string key = "m" + std::to_string(i);
        // Must stay the same test as in sanitizedBody, or a plain-text body could be put on paper.
        const bool isHTML = message.html && !message.html->empty();
        SanitizedMessage body = sanitizedBody(message, key);
        const bool onPaper = isHTML && !body.declaresDarkScheme;
        // Widens the policy for the whole page, while each body is still sanitised under its own
        // message's setting.
        if (message.remoteContent == RemoteContentPolicy::allowed) rendered.allowsRemoteImages = true;
        for (std::size_t j = 0; j < body.links.size(); ++j) {
            rendered.links.insert_or_assign(key + "/" + std::to_string(j), std::move(body.links[j]));
        }
        if (!body.styleSheet.empty()) {
            // The selector must match the attribute written on the article below. The sheet goes
            // in as it is, so it has to arrive with balanced braces: an extra closing one would
            // end the scope early.
            messageStyles += "<style>@scope ([data-velmo-message=\"";
            messageStyles += key;
            messageStyles += "\"]){";
            messageStyles += body.styleSheet;
            messageStyles += "}</style>";
        }
        articles += "<article data-velmo-message=\"";
        articles += key;
        articles += onPaper ? "\" data-velmo-paper>" : "\">";
        articles += body.bodyHTML;
        articles += "</article>";
        rendered.messages.push_back({.id = message.id,
                                     .key = key,
                                     .blockedRemoteImageCount = body.blockedRemoteImageCount,
                                     .removedTrackerCount = body.removedTrackerCount,
                                     .trackedLinkCount = body.trackedLinkCount,
                                     .hasCollapsedQuote = body.hasCollapsedQuote,
                                     .declaresDarkScheme = body.declaresDarkScheme,
                                     .isOnPaper = onPaper});
    }

    const std::string themeSheet = theme.styleSheet(strings.showQuotedText, strings.hideQuotedText);
    const std::string_view imageSources = rendered.allowsRemoteImages ? kAllowedImageSources : kBlockedImageSources;
    std::string& page = rendered.html;
    // An estimate that avoids regrowth; a low one costs time, not correctness.
    page.reserve(kDoctype.size() + 512 + themeSheet.size() + messageStyles.size() + articles.size());
    page += kDoctype;
    // The policy stands ahead of the styles because a policy in a meta element does not cover what
    // comes before it.
    page += "<html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += kPolicyOpening;
    page += imageSources;
    page += kPolicyClosing;
    page += "\">";
    page += kViewportMeta;
    page += kColorSchemeMeta;
    page += "<style>";
    page += themeSheet;
    page += "</style>";
    page += messageStyles;
    page += "</head><body>";
    page += articles;
    page += "</body></html>";
    rendered.fingerprint = fingerprintOf(document, *this);
    return rendered;
}

std::optional<LinkTarget> RenderedDocument::link(const Url& url) const {
    if (url.scheme() != HTMLSanitizer::linkScheme) return std::nullopt;
    const std::optional<std::string> host = url.host();
    if (!host || host->empty()) return std::nullopt;
    // The path brings its own slash: host "m1" and path "/2" give "m1/2", the form in which render
    // stored the link.
    const auto found = links.find(*host + url.path());
    if (found == links.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> RenderedDocument::messageID(std::string_view key) const {
    for (const Message& message : messages) {
        if (message.key == key) return message.id;
    }
    return std::nullopt;
}

std::optional<std::string> RenderedDocument::key(std::string_view messageID) const {
    // When several messages share an id, the first one's key is returned.
    for (const Message& message : messages) {
        if (message.id == messageID) return message.key;
    }
    return std::nullopt;
}

}  // namespace velmo

std::size_t std::hash<velmo::RenderMessage>::operator()(const velmo::RenderMessage& message) const noexcept {
    return velmo::hashFields(message.id, message.html, message.text, message.remoteContent);
}

std::size_t std::hash<velmo::RenderDocument>::operator()(const velmo::RenderDocument& document) const noexcept {
    return velmo::hashFields(document.id, document.messages);
}

std::size_t std::hash<velmo::RenderedDocument::Message>::operator()(
    const velmo::RenderedDocument::Message& message) const noexcept {
    return velmo::hashFields(message.id, message.key, message.blockedRemoteImageCount, message.removedTrackerCount,
                             message.trackedLinkCount, message.hasCollapsedQuote, message.declaresDarkScheme,
                             message.isOnPaper);
}

std::size_t std::hash<velmo::DocumentRenderer>::operator()(const velmo::DocumentRenderer& renderer) const noexcept {
    // Reuses the fingerprint walk over theme and strings; where size_t has 32 bits, the low half
    // is kept.
    velmo::Fingerprint print;
    velmo::addRenderer(print, renderer);
    return static_cast<std::size_t>(print.value());
}
