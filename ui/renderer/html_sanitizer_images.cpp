// Images, background trackers and links of the sanitiser's pass: remote images reveal that and
// when a mail was read, so what reaches the page is an inline or data image, an https image the
// policy allows, a blocked placeholder that keeps the layout, or nothing; links become numbered
// links of the page's private scheme so the page never navigates by itself.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/content/link_tracking.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"
#include "ui/renderer/detail/attribute_filters.hpp"
#include "ui/renderer/detail/attribute_list.hpp"
#include "ui/renderer/detail/css_filters.hpp"
#include "ui/renderer/detail/html_elements.hpp"
#include "ui/renderer/detail/url_text.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

constexpr std::string_view kBlockedImageSource =
    "data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==";
constexpr std::size_t kMaxAltCharacters = 2000;
constexpr double kTrackingPixelSize = 2;
constexpr double kPlaceholderSize = 24;
constexpr double kLabelWidth = 80;
constexpr double kLabelHeight = 28;

// A decimal number that rounds to a whole number we can write: "nan", "inf" or "1e300" count as
// no number at all rather than reaching an integer conversion that has no answer for them.
std::optional<double> writableNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < static_cast<double>(INT_MIN) || rounded > static_cast<double>(INT_MAX)) return std::nullopt;
    return value;
}

// Half away from zero, as std::round does; writableNumber has made sure it fits.
std::string roundedPixels(double value) { return std::to_string(static_cast<int>(std::round(value))) + "px"; }

// The property's length in sanitised style text: the first declaration of that exact name whose
// value, before any "!" and without "px", is a number.
std::optional<double> styleLength(std::string_view style, std::string_view property) {
    std::size_t at = 0;
    while (at < style.size()) {
        const std::size_t end = std::min(style.find(';', at), style.size());
        const std::string_view declaration = style.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos || trimSpacesAndTabs(declaration.substr(0, colon)) != property) continue;
        const std::string lowered = asciiLowercased(trimWhitespaceAndNewlines(declaration.substr(colon + 1)));
        std::string_view value = lowered;
        if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) {
            value = trimWhitespaceAndNewlines(value.substr(0, bang));
        }
        if (value.ends_with("px")) value.remove_suffix(2);
        if (const auto length = writableNumber(value)) return length;
    }
    return std::nullopt;
}

// The element's width or height attribute as written, when it is a number of pixels, else the
// length its style gives.
template <typename AttributeList>
std::optional<double> knownLength(const AttributeList& attributes, std::string_view style, std::string_view name) {
    if (const std::string* value = attributes.find(name); value != nullptr && !value->ends_with('%')) {
        if (const auto length = writableNumber(*value)) return length;
    }
    return styleLength(style, name);
}

bool isSmallPixel(const std::optional<double>& width, const std::optional<double>& height) {
    return width && height && *width <= kTrackingPixelSize && *height <= kTrackingPixelSize;
}

// Hidden by the tag's own attributes as they arrived: a hidden image is only there to be loaded.
bool isHiddenImage(const std::vector<HTMLAttribute>& attributes) {
    const HTMLAttribute* style = nullptr;
    for (const HTMLAttribute& attribute : attributes) {
        if (attribute.name == "hidden") return true;
        if (style == nullptr && attribute.name == "style") style = &attribute;
    }
    if (style == nullptr || style->value.empty()) return false;
    std::string compact;
    for (const char c : style->value) {
        const bool whitespace = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!whitespace) compact.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c ^ 0x20) : c);
    }
    if (compact.find("display:none") != std::string::npos || compact.find("visibility:hidden") != std::string::npos) {
        return true;
    }
    constexpr std::string_view kNoOpacity = "opacity:0";
    const std::size_t at = compact.find(kNoOpacity);
    if (at == std::string::npos) return false;
    const std::size_t after = at + kNoOpacity.size();
    return after == compact.size() || compact[after] == ';' || compact[after] == '!';
}

bool isTrackingAddress(const std::string& url) {
    const auto parsed = Url::parse(url);
    return parsed && LinkTracking::isTrackingPixel(*parsed);
}

}  // namespace

void HTMLSanitizer::Run::writeImage(const std::vector<HTMLAttribute>& attributes) {
    const auto source = std::find_if(attributes.begin(), attributes.end(),
                                     [](const HTMLAttribute& attribute) { return attribute.name == "src"; });
    if (source == attributes.end()) return;

    AttributeList list;
    StyleParts style;
    for (const HTMLAttribute& attribute : attributes) {
        const std::string_view name = attribute.name;
        const std::string_view value = attribute.value;
        if (name == "alt") {
            list.set("alt", std::string(value.substr(0, graphemePrefixLength(value, kMaxAltCharacters))));
        } else if (name == "hspace" || name == "vspace") {
            if (detail::isSmallNumber(value)) list.set(std::string(name), std::string(value));
        } else if (name != "src" && name != "href" && name != "name" && name != "bgcolor" && name != "background") {
            applyAttribute(name, value, "img", list, style);
        }
    }
    const std::optional<double> width = knownLength(list, style.styleAttribute, "width");
    const std::optional<double> height = knownLength(list, style.styleAttribute, "height");
    const bool trackingPixel = isSmallPixel(width, height) || isHiddenImage(attributes);

    const ResourceResolver::Resolution resolution = resources_->resolve(source->value);
    if (const auto* inlined = std::get_if<ResourceResolver::Inline>(&resolution)) {
        list.set("src", inlined->url);
    } else if (const auto* data = std::get_if<ResourceResolver::Data>(&resolution)) {
        list.set("src", data->url);
    } else if (const auto* remote = std::get_if<ResourceResolver::Remote>(&resolution)) {
        if (trackingPixel || isTrackingAddress(remote->url)) {
            ++removedTrackers_;
            return;
        }
        list.set("src", remote->source());
    } else if (const auto* blocked = std::get_if<ResourceResolver::Blocked>(&resolution)) {
        if (trackingPixel || isTrackingAddress(blocked->url)) {
            ++removedTrackers_;
            blockedTrackerURLs_.insert(blocked->url);
            return;
        }
        if (width && height && *width >= kPlaceholderSize && *height >= kPlaceholderSize) {
            writePlaceholder(list, style, *width, *height);
            return;
        }
        list.set("src", std::string(kBlockedImageSource));
        list.set("data-velmo-blocked", "space");
        if (height) style.extra.push_back("--velmo-h:" + roundedPixels(*height));
    } else {
        return;
    }
    if (!list.contains("alt")) list.set("alt", "");
    writeStartTag("img", list, style);
}

// A labelled box of the image's size, so the layout stays and the reader sees what is missing.
void HTMLSanitizer::Run::writePlaceholder(const AttributeList& image, const StyleParts& style, double width,
                                          double height) {
    AttributeList box;
    for (const std::string_view name : {"class", "id", "title", "align", "dir", "lang"}) {
        if (const std::string* value = image.find(name)) box.set(std::string(name), *value);
    }
    const std::string* alt = image.find("alt");
    const std::string label(alt != nullptr ? trimWhitespaceAndNewlines(*alt) : std::string_view());
    box.set("data-velmo-blocked", "box");
    box.set("role", "img");
    if (!label.empty()) box.set("aria-label", label);
    StyleParts boxStyle;
    boxStyle.fromAttributes.push_back("width:" + roundedPixels(width));
    boxStyle.fromAttributes.insert(boxStyle.fromAttributes.end(), style.fromAttributes.begin(), style.fromAttributes.end());
    boxStyle.styleAttribute = style.styleAttribute;
    boxStyle.extra.push_back("--velmo-h:" + roundedPixels(height));
    writeStartTag("span", box, boxStyle);
    if (!label.empty() && width >= kLabelWidth && height >= kLabelHeight) {
        detail::appendEscapedAttributeValue(output_, label);
    }
    output_ += "</span>";
}

void HTMLSanitizer::Run::removeBackgroundTracker(StyleParts& style, const AttributeList& attributes) {
    const bool remoteBackground =
        detail::holdsWebSource(style.styleAttribute) ||
        std::any_of(style.fromAttributes.begin(), style.fromAttributes.end(),
                    [](const std::string& declaration) { return detail::holdsWebSource(declaration); });
    if (!remoteBackground) return;
    const std::optional<double> width = knownLength(attributes, style.styleAttribute, "width");
    const std::optional<double> height = knownLength(attributes, style.styleAttribute, "height");
    if (!isSmallPixel(width, height)) return;
    style = StyleParts{};
    ++removedTrackers_;
}

std::optional<std::string> HTMLSanitizer::Run::rewriteLink(std::string_view href) {
    const std::string text = detail::trimmedURLText(href);
    if (text.starts_with('#')) {
        // The rest must already be a plain identifier: "# x" points at no "x" in a browser.
        const std::string_view rest = std::string_view(text).substr(1);
        const auto identifier = detail::filterIdentifier(rest);
        if (!identifier || *identifier != rest) return std::nullopt;
        return text;
    }
    auto cleaned = LinkTarget::cleaned(text);
    if (!cleaned) return std::nullopt;
    const std::string url = cleaned->target.url.text();
    if (cleaned->wasTracked) trackedLinks_.insert(url);
    const auto [entry, added] = linkIndexes_.try_emplace(url, links_.size());
    if (added) links_.push_back(std::move(cleaned->target));
    return std::string(linkScheme) + "://" + options_.messageKey + "/" + std::to_string(entry->second);
}

}  // namespace velmo
