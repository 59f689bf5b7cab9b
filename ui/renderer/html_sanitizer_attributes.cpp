// The attribute rules of the sanitiser's pass, the dark-mode colour markers and the wrapper that
// carries the mail's own body and html attributes.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/renderer/css_colors.hpp"
#include "ui/renderer/detail/attribute_filters.hpp"
#include "ui/renderer/detail/attribute_list.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

// Copies an attribute to the output only when its name has a rule and its value passes that rule;
// other names match no branch and vanish. Plain values go into the AttributeList, while CSS text
// goes into StyleParts. Legacy colours become a marker attribute on the element plus one shared
// rule remembered on the Run, so colours on different elements share that state. The wrapper runs
// the body's attributes through the same helpers first, then lets the html element fill in a
// missing dir or lang, and finally writes the opening div.
constexpr std::size_t kMaxTextAttributeCharacters = 2000;
// Counted over the characters that were kept. A longer face is refused outright, whereas an
// overlong text attribute is cut.
constexpr std::size_t kMaxFaceCharacters = 200;

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view candidate : allowed) {
        if (value == candidate) return true;
    }
    return false;
}

// The lower-cased value when it is one of the allowed keywords.
std::optional<std::string> keywordOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    // Only case is forgiven, not spacing: "CENTER" becomes "center", but "middle " with its
    // trailing space matches nothing.
    std::string lowered = asciiLowercased(value);
    if (!isOneOf(lowered, allowed)) return std::nullopt;
    return lowered;
}

std::string joinedClasses(const std::vector<std::string_view>& classes) {
    std::string joined;
    for (const std::string_view name : classes) {
        if (!joined.empty()) joined.push_back(' ');
        joined += name;
    }
    return joined;
}

// Letters and numbers of any script, spaces, commas and hyphens: font names and nothing that
// could end a declaration or a string.
std::optional<std::string> filterFontFace(std::string_view value) {
    std::string kept;
    std::size_t characters = 0;
    const std::vector<std::size_t> boundaries = graphemeBoundaries(value);
    // Each pair of neighbouring boundaries encloses one character. Writing the test as i + 1 <
    // size keeps an empty boundary list from underflowing.
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = value.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        // Other characters are skipped without failing the value, so "Arial, sans-serif;x:y" comes
        // out as "Arial, sans-serifxy".
        if (character == " " || character == "," || character == "-" || isLetterOrNumberCharacter(character)) {
            kept += character;
            ++characters;
        }
    }
    if (characters == 0 || characters > kMaxFaceCharacters) return std::nullopt;
    return kept;
}

bool isFontSize(std::string_view value) {
    return value.size() <= 3 &&
           std::all_of(value.begin(), value.end(), [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; });
}

// "data-velmo-bgffcc00": one rule per marker and colour.
std::string colorRuleKey(std::string_view marker, std::string_view hex) { return std::string(marker) + std::string(hex); }

// :where() has zero specificity, so a matching rule in the mail's own sheet can override these
// colours. The hex arrives without its '#', which is added back only in the declaration.
std::string colorRule(bool foreground, std::string_view hex) {
    const std::string value(hex);
    if (foreground) return ":where([data-velmo-fg=\"" + value + "\"]){color:#" + value + "}";
    return ":where([data-velmo-bg=\"" + value + "\"]){background-color:#" + value + "}";
}

}  // namespace

void HTMLSanitizer::Run::applyAttribute(std::string_view name, std::string_view value, std::string_view element,
                                        AttributeList& list, StyleParts& style) {
    const bool anchor = element == "a";
    const bool font = element == "font";
    if (name == "class") {
        const std::vector<std::string_view> classes = detail::filterClasses(value);
        // With no class left the attribute is omitted, not written empty.
        if (!classes.empty()) list.set("class", joinedClasses(classes));
    } else if (name == "id" || (name == "name" && anchor)) {
        if (const auto identifier = detail::filterIdentifier(value)) list.set(std::string(name), std::string(*identifier));
    } else if (name == "href") {
        // Leaves before rewriteLink, so an href on another element is never handed to it.
        if (!anchor) return;
        if (auto link = rewriteLink(value)) list.set("href", std::move(*link));
    } else if (name == "style") {
        style.styleAttribute = css_.sanitizeDeclarations(value);
    } else if (name == "bgcolor") {
        recordColor(value, false, list);
    } else if (name == "color" && font) {
        recordColor(value, true, list);
    } else if (name == "background" && isOneOf(element, {"table", "td", "th"})) {
        // Elsewhere the attribute is ignored without asking the resolver.
        applyBackground(value, style);
    } else if (name == "face" && font) {
        if (auto face = filterFontFace(value)) list.set("face", std::move(*face));
    } else if (name == "size" && (font || element == "hr")) {
        if (isFontSize(value)) list.set("size", std::string(value));
    } else if (name == "width" || name == "height") {
        // The filter's own text is written, not the input: "600px" becomes "600".
        if (auto length = detail::filterLength(value)) list.set(std::string(name), std::move(*length));
    } else if (name == "align" || name == "valign") {
        if (auto keyword = keywordOf(value, {"left", "right", "center", "justify", "top", "middle", "bottom", "baseline"})) {
            list.set(std::string(name), std::move(*keyword));
        }
    } else if (isOneOf(name, {"border", "cellpadding", "cellspacing", "colspan", "rowspan", "span", "start", "value"})) {
        if (detail::isSmallNumber(value)) list.set(std::string(name), std::string(value));
    } else if (name == "type" && isOneOf(element, {"ol", "ul", "li"})) {
        // Compared without lower-casing because "a" and "A" are different numbering styles.
        if (isOneOf(value, {"1", "a", "A", "i", "I", "disc", "circle", "square"})) list.set("type", std::string(value));
    } else if (name == "dir") {
        if (auto keyword = keywordOf(value, {"ltr", "rtl", "auto"})) list.set("dir", std::move(*keyword));
    } else if (name == "lang") {
        if (detail::filterLanguage(value)) list.set("lang", std::string(value));
    } else if (isOneOf(name, {"title", "abbr", "summary", "aria-label", "datetime"})) {
        // Cuts at a grapheme boundary, so a character of several bytes is never split.
        list.set(std::string(name), std::string(value.substr(0, graphemePrefixLength(value, kMaxTextAttributeCharacters))));
    } else if (name == "role") {
        if (auto keyword = keywordOf(
                value, {"presentation", "none", "img", "heading", "list", "listitem", "article", "separator"})) {
            list.set("role", std::move(*keyword));
        }
    } else if (name == "aria-hidden") {
        if (value == "true" || value == "false") list.set("aria-hidden", std::string(value));
    } else if (name == "scope") {
        if (auto keyword = keywordOf(value, {"row", "col", "rowgroup", "colgroup"})) list.set("scope", std::move(*keyword));
    } else if (isOneOf(name, {"nowrap", "hidden", "noshade", "reversed"})) {
        // Presence is what counts; reversed='reversed' is written as reversed="".
        list.set(std::string(name), "");
    }
}

void HTMLSanitizer::Run::recordColor(std::string_view value, bool foreground, AttributeList& list) {
    const auto color = parseColorAttribute(value);
    // Translucent colours count as unusable too: "#ffcc0080" leaves neither marker nor rule.
    if (!color || color->alpha != 1) return;
    // Drops the leading '#', so "#00f", which css() spells out in full, gives "0000ff".
    const std::string hex = color->css().substr(1);
    const std::string_view marker = foreground ? "data-velmo-fg" : "data-velmo-bg";
    // Must come before the early return below: a second cell of the same colour needs its marker
    // even though the rule already exists.
    list.set(std::string(marker), hex);
    std::string key = colorRuleKey(marker, hex);
    if (colorRules_.contains(key)) return;
    // The key is copied here and moved on the next line; swapping the two would store a moved-from
    // key. The vector remembers the order of first use.
    colorRules_.emplace(key, colorRule(foreground, hex));
    colorRuleOrder_.push_back(std::move(key));
}

void HTMLSanitizer::Run::applyBackground(std::string_view source, StyleParts& style) {
    const ResourceResolver::Resolution resolution = resources_->resolve(source);
    std::optional<std::string> url;
    // A resolution of another kind leaves url empty, and then no declaration is added.
    if (const auto* inlined = std::get_if<ResourceResolver::Inline>(&resolution)) url = inlined->url;
    if (const auto* data = std::get_if<ResourceResolver::Data>(&resolution)) url = data->url;
    if (const auto* remote = std::get_if<ResourceResolver::Remote>(&resolution)) url = remote->source();
    // The address sits inside a quoted CSS string, hence the escaping. These declarations are
    // written ahead of the style attribute's, which therefore win for the same property.
    if (url) style.fromAttributes.push_back("background-image:url(\"" + escapeCSSString(*url) + "\")");
}

void HTMLSanitizer::Run::writeWrapperOpening(const std::vector<HTMLAttribute>& htmlAttributes,
                                             const std::vector<HTMLAttribute>& bodyAttributes) {
    // Added directly because filterClasses drops the renderer's own names. The vector holds views,
    // so the attribute values must outlive the join below.
    std::vector<std::string_view> classes = {"velmo-body"};
    AttributeList attributes;
    StyleParts style;
    for (const HTMLAttribute& attribute : bodyAttributes) {
        const std::string_view name = attribute.name;
        const std::string_view value = attribute.value;
        if (name == "class") {
            for (const std::string_view kept : detail::filterClasses(value)) classes.push_back(kept);
        } else if (name == "style") {
            style.styleAttribute = css_.sanitizeDeclarations(detail::removingWhiteBodyBackgrounds(value));
        } else if (name == "bgcolor") {
            // The mail's white page gives way to the renderer's own background.
            const auto color = parseColorAttribute(value);
            // Unreadable colours pass this test too, but recordColor ignores them. "#fcfcfc" is
            // dropped here while "#fbfbfb" is marked.
            if (!color || !detail::isNearWhite(*color)) recordColor(value, false, attributes);
        } else if (name == "text") {
            recordColor(value, true, attributes);
        } else if (name == "background") {
            applyBackground(value, style);
        } else if (isOneOf(name, {"id", "dir", "lang"})) {
            applyAttribute(name, value, "body", attributes, style);
        }
    }
    for (const HTMLAttribute& attribute : htmlAttributes) {
        // Runs after the body loop so that the body's value wins. A body value that was refused is
        // not in the list, so the html element's can still take its place.
        if ((attribute.name == "dir" || attribute.name == "lang") && !attributes.contains(attribute.name)) {
            applyAttribute(attribute.name, attribute.value, "html", attributes, style);
        }
    }
    // Set last, which places class after id, dir and lang in the tag; the tests compare that order
    // literally.
    attributes.set("class", joinedClasses(classes));
    writeStartTag("div", attributes, style);
}

}  // namespace velmo
