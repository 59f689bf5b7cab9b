#include "ui/renderer/detail/css_filters.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/css_scanner.hpp"
#include "ui/renderer/detail/url_text.hpp"
#include "ui/renderer/renderer_theme.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo::detail {
namespace {

using Names = std::unordered_set<std::string_view>;

const Names& droppedProperties() {
    static const Names names{"behavior",          "-moz-binding",          "-webkit-user-modify",
                             "view-transition-name", "-webkit-app-region", "-webkit-nbsp-mode",
                             "-webkit-line-break"};
    return names;
}

constexpr std::array<std::string_view, 7> kDroppedPrefixes{
    "animation", "-webkit-animation", "-moz-animation", "transition", "-webkit-transition", "-moz-transition",
    "--velmo-"};

// The renderer's own custom properties, which mail may neither set nor read.
constexpr std::string_view kRendererVariablePrefix = "--velmo-";

const Names& imageFunctions() {
    static const Names names{"image-set", "-webkit-image-set", "image", "cross-fade", "-webkit-cross-fade", "src"};
    return names;
}

// Functions whose arguments the engine puts where the function stands, fallbacks included, so a
// string in them is whatever a string there would be.
const Names& substitutionFunctions() {
    static const Names names{"var", "env", "attr"};
    return names;
}

// The properties whose sources paint an image of the message: backgrounds, border images, list
// markers, generated content and masks. Elsewhere a web source is never written: the allowed page's
// content rules let every https image through, and the engine fetches a cursor's, a filter's or a
// custom property's source as one.
const Names& imageProperties() {
    static const Names names{"background",
                             "background-image",
                             "border-image",
                             "border-image-source",
                             "-webkit-border-image",
                             "list-style",
                             "list-style-image",
                             "content",
                             "mask",
                             "mask-image",
                             "mask-border",
                             "mask-border-source",
                             "-webkit-mask",
                             "-webkit-mask-image",
                             "-webkit-mask-box-image",
                             "-webkit-mask-box-image-source"};
    return names;
}

const Names& forbiddenFunctions() {
    static const Names names{"expression", "element", "-moz-element", "paint", "-webkit-canvas", "-moz-binding"};
    return names;
}

constexpr bool isBannedAfterBackslash(unsigned char c) {
    return c == '<' || c == '>' || c == '{' || c == '}' || c == ';' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool isSelectorIdentifierStart(unsigned char c) {
    return isASCIILetter(c) || c == '_' || c == '-' || c >= 0x80 || c == '\\';
}

constexpr CSSByteSet kNotIdentifierBytes = [] {
    CSSByteSet set("");
    for (int c = 0; c < 256; ++c) set.bytes[c] = !isCSSIdentifierByte(static_cast<unsigned char>(c));
    return set;
}();

bool equalsIgnoringASCIICase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return (a | 0x20) == b; });
}

// Reads an identifier of a selector as a CSS reader tokenizes it (escapes included), copying its
// bytes to `out`; returns its value. Backslashes were checked before.
std::string readSelectorIdentifier(CSSScanner& scanner, std::string& out) {
    std::string value;
    while (!scanner.atEnd()) {
        const std::size_t plain = scanner.runEnd(kNotIdentifierBytes.bytes);
        if (plain > scanner.at) {
            out.append(scanner.text.substr(scanner.at, plain - scanner.at));
            value.append(scanner.text.substr(scanner.at, plain - scanner.at));
            scanner.at = plain;
        }
        if (scanner.peek() != '\\') break;
        const std::size_t start = scanner.at++;
        scanner.readEscape(&value);
        if (scanner.peek() == '\n' && scanner.text[scanner.at - 1] == '\r') ++scanner.at;
        out.append(scanner.text.substr(start, scanner.at - start));
    }
    return value;
}

bool isTypeSelectorPosition(std::string_view out) {
    if (out.empty()) return true;
    const char last = out.back();
    return isCSSWhitespace(static_cast<unsigned char>(last)) || last == '(' || last == '+' || last == ',' ||
           last == '>' || last == '~';
}

}  // namespace

std::optional<std::string> scopeCSSSelectors(std::string_view prelude) {
    for (std::size_t at = prelude.find('\\'); at != std::string_view::npos; at = prelude.find('\\', at + 2)) {
        if (at + 1 == prelude.size() || isBannedAfterBackslash(static_cast<unsigned char>(prelude[at + 1]))) {
            return std::nullopt;
        }
    }
    CSSScanner scanner{prelude};
    std::string out;
    // Brackets must pair, or another reader's block would run on past the rule's own "{".
    std::vector<char> closers;
    // The end of what the selector says: trailing whitespace goes, but not an escaped space, or
    // its backslash would escape the rule's "{".
    std::size_t contentEnd = 0;
    while (!scanner.atEnd()) {
        const char c = prelude[scanner.at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'') {
            const std::size_t close = prelude.find(c, scanner.at + 1);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view quoted = prelude.substr(scanner.at, close + 1 - scanner.at);
            if (quoted.find_first_of("\\<") != std::string_view::npos) return std::nullopt;
            out += quoted;
            scanner.at = close + 1;
            contentEnd = out.size();
            continue;
        }
        if (c == ';' || c == '<' || c == '@' || c == '{' || c == '}') return std::nullopt;
        std::string identifier;
        bool read = false;
        if (c == '#' || c == '.') {
            out += c;
            ++scanner.at;
            identifier = readSelectorIdentifier(scanner, out);
            read = true;
        } else if (c == ':') {
            std::size_t colons = 0;
            while (scanner.peek() == ':') ++colons, ++scanner.at;
            std::string name;
            identifier = readSelectorIdentifier(scanner, name);
            out += colons == 1 && equalsIgnoringASCIICase(identifier, "root") ? ":scope" : std::string(colons, ':') + name;
            read = true;
        } else if (isSelectorIdentifierStart(byte)) {
            const bool typePosition = isTypeSelectorPosition(out);
            std::string name;
            identifier = readSelectorIdentifier(scanner, name);
            if (typePosition && equalsIgnoringASCIICase(identifier, "body")) {
                out += ".velmo-body";
            } else if (typePosition && equalsIgnoringASCIICase(identifier, "html")) {
                out += ":scope";
            } else {
                out += name;
            }
            read = true;
        }
        if (read) {
            // "url(" opens a URL token whose end another reader finds by other rules than ours.
            if (equalsIgnoringASCIICase(identifier, "url") && scanner.peek() == '(') return std::nullopt;
            contentEnd = out.size();
            continue;
        }
        if (c == '(' || c == '[') {
            closers.push_back(c == '(' ? ')' : ']');
        } else if (c == ')' || c == ']') {
            if (closers.empty() || closers.back() != c) return std::nullopt;
            closers.pop_back();
        }
        out += c;
        ++scanner.at;
        if (!isCSSWhitespace(byte)) contentEnd = out.size();
    }
    if (!closers.empty()) return std::nullopt;
    out.resize(contentEnd);
    const std::size_t start = std::min(out.find_first_not_of("\t\n\f\r "), out.size());
    if (start == out.size()) return std::nullopt;
    return out.substr(start);
}

std::optional<std::string> checkedAtRulePrelude(std::string_view prelude) {
    static constexpr std::string_view kAllowedPunctuation = "_:=>%()*+,-./";
    int depth = 0;
    for (const char c : prelude) {
        // Parentheses must pair, as in selectors and values.
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth < 0) return std::nullopt;
        const auto byte = static_cast<unsigned char>(c);
        if (!isASCIILetter(byte) && !isASCIIDigit(byte) && byte < 0x80 && !isCSSWhitespace(byte) &&
            kAllowedPunctuation.find(c) == std::string_view::npos) {
            return std::nullopt;
        }
    }
    if (depth != 0) return std::nullopt;
    const std::string lowered = asciiLowercased(prelude);
    if (lowered.find("url(") != std::string::npos || lowered.find("import") != std::string::npos) return std::nullopt;
    return std::string(trimmedCSSWhitespace(prelude));
}

namespace {

// A value's open "(" or "[": a function whose strings are image sources, a substitution function
// (which puts its fallback where it stands), a plain bracket, or any other function.
enum class BracketKind { imageFunction, substitution, passingThrough, other };

struct OpenBracket {
    char closer;
    BracketKind kind;
};

std::string quotedResolution(const ResourceResolver::Resolution& resolution, CSSSources sources) {
    return std::visit(
        [sources](const auto& outcome) -> std::string {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (requires { outcome.url; }) {
                const bool loads = !std::is_same_v<Outcome, ResourceResolver::Blocked> &&
                                   (sources == CSSSources::images || !std::is_same_v<Outcome, ResourceResolver::Remote>);
                if constexpr (std::is_same_v<Outcome, ResourceResolver::Remote>) {
                    if (loads) return "\"" + escapeCSSString(outcome.source()) + "\"";
                } else if (loads) {
                    return "\"" + escapeCSSString(outcome.url) + "\"";
                }
            }
            return "\"about:invalid\"";
        },
        resolution);
}

// The argument of "url(" from just after the "(" through its ")", written resolved.
std::string readURLFunction(CSSScanner& scanner, ResourceResolver& resources, CSSSources sources) {
    constexpr std::string_view kInvalid = "url(\"about:invalid\")";
    while (isCSSWhitespace(scanner.peek())) ++scanner.at;
    std::string argument;
    bool valid = true;
    if (scanner.peek() == '"' || scanner.peek() == '\'') {
        valid = scanner.readString(&argument);
        while (isCSSWhitespace(scanner.peek())) ++scanner.at;
        if (!scanner.atEnd() && scanner.peek() != ')') valid = false;
    } else {
        const std::size_t close = std::min(scanner.text.find(')', scanner.at), scanner.text.size());
        const std::string_view bytes = trimmedCSSWhitespace(scanner.text.substr(scanner.at, close - scanner.at));
        valid = std::none_of(bytes.begin(), bytes.end(), [](char c) {
            return c == '"' || c == '\'' || c == '(' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
        argument = bytes;
        scanner.at = close;
    }
    // Whatever stands before the ")" is passed over with it.
    scanner.at = std::min(scanner.text.find(')', scanner.at), scanner.text.size());
    if (!scanner.atEnd()) ++scanner.at;
    if (!valid) return std::string(kInvalid);
    return "url(" + quotedResolution(resources.resolve(argument), sources) + ")";
}

bool startsValueIdentifier(const CSSScanner& scanner) {
    const unsigned char c = scanner.peek();
    if (isASCIILetter(c) || c == '_' || c >= 0x80) return true;
    const unsigned char next = scanner.peek(1);
    return c == '-' && (isASCIILetter(next) || isASCIIDigit(next) || next == '_' || next == '-' || next >= 0x80);
}

// What a string stands for where it is read: the innermost image function or other function
// decides. A custom property's string at the top, or a substitution's fallback, may land anywhere
// (an image function through var(), a page's text through content), so it is a source whenever
// it could name one.
enum class StringRole { source, maybeSource, text };

StringRole stringRole(const std::vector<OpenBracket>& open, bool customProperty) {
    bool substituted = false;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (it->kind == BracketKind::imageFunction) return StringRole::source;
        if (it->kind == BracketKind::other) return substituted ? StringRole::maybeSource : StringRole::text;
        substituted = substituted || it->kind == BracketKind::substitution;
    }
    return customProperty || substituted ? StringRole::maybeSource : StringRole::text;
}

// Whether an engine could read the string as a URL of its own: it has a scheme or starts with a
// slash (a backslash reads as one), once tabs, line breaks and the ends are trimmed as URL
// parsers trim them. Other text, such as a font name, names nothing on a page whose base is
// about:blank.
bool mayNameSource(std::string_view text) {
    const std::string cleaned = trimmedURLText(text);
    return urlScheme(cleaned) || cleaned.starts_with('/') || cleaned.starts_with('\\');
}

// Bytes a value copies as they stand, in runs: neither a string, comment, bracket, refused byte
// nor the start of an identifier.
constexpr CSSByteSet kValueStops = [] {
    CSSByteSet set("\"'/:;\\{}<()[]-_");
    for (int c = 0; c < 256; ++c) {
        if (isASCIILetter(static_cast<unsigned char>(c)) || c >= 0x80) set.bytes[c] = true;
    }
    return set;
}();

}  // namespace

std::optional<std::string> sanitizeCSSValue(std::string_view raw, ResourceResolver& resources, CSSValueRules rules) {
    CSSScanner scanner{raw};
    std::string out;
    std::vector<OpenBracket> open;
    while (!scanner.atEnd()) {
        const std::size_t plain = scanner.runEnd(kValueStops.bytes);
        if (plain > scanner.at) {
            out.append(raw.substr(scanner.at, plain - scanner.at));
            scanner.at = plain;
            continue;
        }
        const char c = raw[scanner.at];
        if (c == '"' || c == '\'') {
            std::string read;
            if (!scanner.readString(&read)) return std::nullopt;
            // Checked as it will be written: the controls the writer drops would otherwise join
            // "ht\1 tps:" into a scheme after the check had passed it as text.
            const std::string value = cssStringText(read);
            const StringRole role = stringRole(open, rules.customProperty);
            const bool source = role == StringRole::source || (role == StringRole::maybeSource && mayNameSource(value));
            out += source ? quotedResolution(resources.resolve(value), rules.sources)
                          : "\"" + escapeCSSString(value) + "\"";
            continue;
        }
        if (scanner.skipComment()) {
            out += ' ';
            continue;
        }
        if (scanner.startsWith("//")) return std::nullopt;
        if (c == ':' || c == ';' || c == '\\' || c == '{' || c == '}') return std::nullopt;
        if (startsValueIdentifier(scanner)) {
            const std::size_t start = scanner.at;
            while (!scanner.atEnd() && isCSSIdentifierByte(scanner.peek())) ++scanner.at;
            const std::string_view identifier = raw.substr(start, scanner.at - start);
            if (identifier.starts_with(kRendererVariablePrefix)) return std::nullopt;
            if (scanner.peek() != '(') {
                out += identifier;
                continue;
            }
            ++scanner.at;
            std::string function = asciiLowercased(identifier);
            if (function == "url") {
                out += readURLFunction(scanner, resources, rules.sources);
                continue;
            }
            if (forbiddenFunctions().contains(function)) return std::nullopt;
            out += identifier;
            out += '(';
            const BracketKind kind = imageFunctions().contains(function)          ? BracketKind::imageFunction
                                     : substitutionFunctions().contains(function) ? BracketKind::substitution
                                                                                  : BracketKind::other;
            open.push_back({')', kind});
            continue;
        }
        ++scanner.at;
        if (c == '<') {
            // Written as a space rather than nothing, so that the bytes either side cannot join
            // into "/*" or "url(".
            out += ' ';
            continue;
        }
        if (c == '(' || c == '[') {
            open.push_back({c == '(' ? ')' : ']', BracketKind::passingThrough});
        } else if (c == ')' || c == ']') {
            // Brackets must pair: the declaration is written inside a block whose "}" an open
            // bracket would swallow.
            if (open.empty() || open.back().closer != c) return std::nullopt;
            open.pop_back();
        }
        out += c;
    }
    if (!open.empty()) return std::nullopt;
    return std::string(trimmedCSSWhitespace(out));
}

bool holdsWebSource(std::string_view sanitizedCSS) noexcept {
    constexpr std::string_view kOpening = "\"velmo-remote:https://";
    for (std::size_t at = sanitizedCSS.find('"'); at != std::string_view::npos; at = sanitizedCSS.find('"', at + 1)) {
        if (equalsIgnoringASCIICase(sanitizedCSS.substr(at, kOpening.size()), kOpening)) return true;
    }
    return false;
}

std::optional<std::string> normalizedCSSPropertyName(std::string_view name) {
    name = trimmedCSSWhitespace(name);
    if (name.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(name.front());
    if (!isASCIILetter(first) && first != '_' && first != '-') return std::nullopt;
    // A name must read back as one identifier: "-" needs a letter, "_" or "-" after it.
    if (first == '-') {
        const auto second = static_cast<unsigned char>(name.size() > 1 ? name[1] : 0);
        if (!isASCIILetter(second) && second != '_' && second != '-') return std::nullopt;
    }
    if (!std::all_of(name.begin(), name.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return isASCIILetter(byte) || isASCIIDigit(byte) || c == '_' || c == '-';
        })) {
        return std::nullopt;
    }
    if (name.starts_with("--")) return std::string(name);
    return asciiLowercased(name);
}

std::optional<std::string> filterCSSDeclaration(std::string_view name, std::string_view raw,
                                                ResourceResolver& resources) {
    if (droppedProperties().contains(name)) return std::nullopt;
    for (const std::string_view prefix : kDroppedPrefixes) {
        if (name.starts_with(prefix)) return std::nullopt;
    }
    auto value = sanitizeCSSValue(raw, resources,
                                  {.sources = imageProperties().contains(name) ? CSSSources::images : CSSSources::local,
                                   .customProperty = name.starts_with("--")});
    if (!value || value->empty()) return std::nullopt;
    if (name == "position") {
        const std::string lowered = asciiLowercased(*value);
        if (lowered.find("fixed") != std::string::npos || lowered.find("sticky") != std::string::npos) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace velmo::detail
