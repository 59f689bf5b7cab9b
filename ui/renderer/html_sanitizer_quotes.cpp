// Quoted reply history folded into a closed "details" element, unless the reader has seen nothing
// of the message yet or the message forwards another: then the quote is the content.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/attribute_filters.hpp"
#include "ui/renderer/html_sanitizer.hpp"

namespace velmo {
namespace {

// Decides for a start tag whether quoted history is folded there, and writes the fold's opening.
// openQuoteFold leads: classifyQuote judges the tag by name and attributes, then shouldFoldQuote
// weighs the text before it and a stretch after it. That stretch is checked against an index of
// marker matches which forwardedMarkers builds on first use and keeps, so tokens_ and
// textPositions_ must be complete by then. The list entries are lowercase because attribute values
// and indexed text are lowered before comparing.
constexpr std::array<std::string_view, 7> kQuoteClasses = {
    "gmail_quote", "gmail_extra", "yahoo_quoted", "protonmail_quote", "zmail_extra", "moz-cite-prefix-quote",
    "tutanota_quote"};
constexpr std::array<std::string_view, 2> kReplyHeaderIDs = {"divrplyfwdmsg", "appendonsend"};
constexpr std::array<std::string_view, 4> kForwardedMarkers = {
    "forwarded message", "begin forwarded", "weitergeleitete nachricht", "message transf\xc3\xa9r\xc3\xa9"};
constexpr std::string_view kFoldOpening = "<details class=\"velmo-quote\"><summary></summary>";
constexpr std::size_t kLookAheadBytes = 400;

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

}  // namespace

// The class is tested first, so a div with class gmail_quote and id divRplyFwdMsg is a container,
// not a replyHeader.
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
    // A blockquote is settled here, so the reply header ids count on a div only.
    if (blockquote) {
        const std::string* type = firstAttribute(attributes, "type");
        return type != nullptr && lowercased(*type) == "cite" ? QuoteStart::container : QuoteStart::none;
    }
    const std::string* id = firstAttribute(attributes, "id");
    return id != nullptr && isListed(lowercased(*id), kReplyHeaderIDs) ? QuoteStart::replyHeader : QuoteStart::none;
}

const HTMLSanitizer::Run::ForwardedMarkers& HTMLSanitizer::Run::forwardedMarkers() {
    if (forwardedMarkers_) return *forwardedMarkers_;
    ForwardedMarkers markers;
    std::string joined;
    markers.textStarts.reserve(textPositions_.size() + 1);
    for (const std::size_t position : textPositions_) {
        markers.textStarts.push_back(joined.size());
        joined += lowercased(std::get<HTMLText>(tokens_[position]).text);
    }
    // One extra entry, the total length, gives a quote with no text after it a start to look up.
    markers.textStarts.push_back(joined.size());
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const std::string_view marker : kForwardedMarkers) {
        for (std::size_t at = joined.find(marker); at != std::string::npos; at = joined.find(marker, at + 1)) {
            found.emplace_back(at, at + marker.size());
        }
    }
    std::sort(found.begin(), found.end());
    markers.starts.resize(found.size());
    markers.nearestEnds.resize(found.size());
    // Walking from the back gives each match the smallest end among itself and all later ones.
    // "begin forwarded message" at offset 0 matches at 0 to 15 and 6 to 23, so starts is {0, 6}
    // and nearestEnds {15, 23}.
    for (std::size_t i = found.size(); i > 0; --i) {
        markers.starts[i - 1] = found[i - 1].first;
        markers.nearestEnds[i - 1] =
            i == found.size() ? found[i - 1].second : std::min(found[i - 1].second, markers.nearestEnds[i]);
    }
    return forwardedMarkers_.emplace(std::move(markers));
}

// The look-ahead reads the text that follows token by token, each whole, while it has gathered at
// most 400 bytes; a marker within what it read, across tags too, keeps the quote open. With the
// markers found once per pass, each look-ahead is two searches, however many quotes ask.
bool HTMLSanitizer::Run::shouldFoldQuote(std::size_t position) {
    if (visibleTextBytes_ == 0 || holdsForwardedMarker(recentText_)) return false;
    const ForwardedMarkers& markers = forwardedMarkers();
    const auto first = static_cast<std::size_t>(
        std::upper_bound(textPositions_.begin(), textPositions_.end(), position) - textPositions_.begin());
    const std::size_t from = markers.textStarts[first];
    // The first text start more than 400 past from, else the total length. With text starts 0, 9
    // and 399 and a total of 423, a quote before the second text has from 9; no start exceeds 409,
    // so to is 423.
    const std::size_t to = *std::upper_bound(markers.textStarts.begin() + static_cast<std::ptrdiff_t>(first),
                                             markers.textStarts.end() - 1, from + kLookAheadBytes);
    const auto marker = std::lower_bound(markers.starts.begin(), markers.starts.end(), from);
    // Only a match that starts at or after from and ends by to, to itself included, keeps the
    // quote open.
    return marker == markers.starts.end() || markers.nearestEnds[static_cast<std::size_t>(marker - markers.starts.begin())] > to;
}

// True only for a folded container. A reply header gives false although its fold was opened, so
// false does not mean that nothing was written.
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
