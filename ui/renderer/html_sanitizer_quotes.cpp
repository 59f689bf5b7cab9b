// Quoted reply history folded into a closed "details" element, unless the reader has seen nothing
// of the message yet or the message forwards another: then the quote is the content.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/attribute_filters.hpp"
#include "ui/renderer/html_sanitizer.hpp"

namespace velmo {
namespace {

constexpr std::array<std::string_view, 7> kQuoteClasses = {
    "gmail_quote", "gmail_extra", "yahoo_quoted", "protonmail_quote", "zmail_extra", "moz-cite-prefix-quote",
    "tutanota_quote"};
constexpr std::array<std::string_view, 2> kReplyHeaderIDs = {"divrplyfwdmsg", "appendonsend"};
constexpr std::array<std::string_view, 4> kForwardedMarkers = {
    "forwarded message", "begin forwarded", "weitergeleitete nachricht", "message transf\xc3\xa9r\xc3\xa9"};
constexpr std::string_view kFoldOpening = "<details class=\"velmo-quote\"><summary></summary>";
constexpr std::size_t kLookAheadBytes = 400;

// Bytes on either side of a token that a marker crossing into it can reach.
constexpr std::size_t kMarkerReach = [] {
    std::size_t longest = 0;
    for (const std::string_view marker : kForwardedMarkers) longest = std::max(longest, marker.size());
    return longest - 1;
}();

bool holdsForwardedMarker(std::string_view text) {
    return std::any_of(kForwardedMarkers.begin(), kForwardedMarkers.end(),
                       [text](std::string_view marker) { return text.find(marker) != std::string_view::npos; });
}

template <std::size_t N>
bool isListed(std::string_view value, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

const std::string* firstAttribute(const std::vector<HTMLAttribute>& attributes, std::string_view name) {
    for (const HTMLAttribute& attribute : attributes) {
        if (attribute.name == name) return &attribute.value;
    }
    return nullptr;
}

std::string_view lastBytes(std::string_view text, std::size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

HTMLSanitizer::Run::QuoteStart HTMLSanitizer::Run::classifyQuote(std::string_view name,
                                                                 const std::vector<HTMLAttribute>& attributes) {
    const bool blockquote = name == "blockquote";
    if (!blockquote && name != "div") return QuoteStart::none;
    if (const std::string* classes = firstAttribute(attributes, "class")) {
        const std::string lowered = lowercased(*classes);
        for (const std::string_view name : detail::splitAtWhitespace(lowered)) {
            if (isListed(name, kQuoteClasses)) return QuoteStart::container;
        }
    }
    if (blockquote) {
        const std::string* type = firstAttribute(attributes, "type");
        return type != nullptr && lowercased(*type) == "cite" ? QuoteStart::container : QuoteStart::none;
    }
    const std::string* id = firstAttribute(attributes, "id");
    return id != nullptr && isListed(lowercased(*id), kReplyHeaderIDs) ? QuoteStart::replyHeader : QuoteStart::none;
}

const HTMLSanitizer::Run::LookAheadText& HTMLSanitizer::Run::lookAheadText(std::size_t textIndex) {
    std::optional<LookAheadText>& slot = lookAheadTexts_[textIndex];
    if (!slot) {
        const std::string lowered = lowercased(std::get<HTMLText>(tokens_[textPositions_[textIndex]]).text);
        const std::string_view text = lowered;
        slot = LookAheadText{.bytes = text.size(),
                             .holdsMarker = holdsForwardedMarker(text),
                             .head = std::string(text.substr(0, kMarkerReach)),
                             .tail = std::string(lastBytes(text, kMarkerReach))};
    }
    return *slot;
}

// The text that follows is read token by token through the index of text tokens, and each token
// is lowered and searched once per pass: a look-ahead costs its 400 bytes whatever lies between.
bool HTMLSanitizer::Run::shouldFoldQuote(std::size_t position) {
    if (visibleTextBytes_ == 0 || holdsForwardedMarker(recentText_)) return false;
    std::size_t gathered = 0;
    std::string window;  // the gathered text's last bytes, for a marker that crosses into the next token
    auto next = std::upper_bound(textPositions_.begin(), textPositions_.end(), position);
    for (; next != textPositions_.end() && gathered <= kLookAheadBytes; ++next) {
        const LookAheadText& text = lookAheadText(static_cast<std::size_t>(next - textPositions_.begin()));
        if (text.holdsMarker || holdsForwardedMarker(window + text.head)) return false;
        window = text.bytes >= kMarkerReach ? text.tail : std::string(lastBytes(window + text.head, kMarkerReach));
        gathered += text.bytes;
    }
    return true;
}

bool HTMLSanitizer::Run::openQuoteFold(std::string_view name, const std::vector<HTMLAttribute>& attributes,
                                       std::size_t position) {
    const QuoteStart start = classifyQuote(name, attributes);
    if (start == QuoteStart::none || !shouldFoldQuote(position)) return false;
    output_ += kFoldOpening;
    pushOpen("details", false);
    quoteDepth_ = 1;
    hasCollapsedQuote_ = true;
    return start == QuoteStart::container;
}

}  // namespace velmo
