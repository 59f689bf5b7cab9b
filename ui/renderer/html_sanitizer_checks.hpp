#pragma once
// For tests and the fuzz target only: what every sanitised body must keep, whatever the mail was.
#include <algorithm>
#include <array>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/html_tokenizer.hpp"
#include "ui/renderer/remote_content_policy.hpp"

namespace velmo {

// The vectors of testdata/renderer/xss-vectors.txt: one a line, their escapes undone.
inline std::vector<std::string> readHostileCorpus(std::istream& file) {
    std::vector<std::string> vectors;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.starts_with("#")) continue;
        std::string vector;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                vector.push_back(line[i]);
                continue;
            }
            switch (line[++i]) {
                case 'n': vector.push_back('\n'); break;
                case 't': vector.push_back('\t'); break;
                case 'r': vector.push_back('\r'); break;
                case '0': vector.push_back('\0'); break;
                default: vector.push_back(line[i]);
            }
        }
        vectors.push_back(std::move(vector));
    }
    return vectors;
}

// The elements a body may hold: the allow-list, the quote fold and nothing else.
inline bool isSanitizedElement(std::string_view name) {
    static const std::unordered_set<std::string_view> elements = {
        "a",     "abbr",  "acronym", "b",     "bdi",    "bdo",   "big",   "blockquote", "br",   "caption", "center",
        "cite",  "code",  "col",     "colgroup", "dd",  "del",   "dfn",   "div",   "dl",         "dt",   "em",
        "font",  "h1",    "h2",      "h3",    "h4",     "h5",    "h6",    "hr",    "i",          "img",  "ins",
        "kbd",   "li",    "mark",    "nobr",  "ol",     "p",     "pre",   "q",     "rp",         "rt",   "ruby",
        "s",     "samp",  "small",   "span",  "strike", "strong", "sub",  "sup",   "table",      "tbody", "td",
        "tfoot", "th",    "thead",   "time",  "tr",     "tt",    "u",     "ul",    "var",        "wbr",  "details",
        "summary"};
    return elements.contains(name);
}

// The attributes a body may hold: those the attribute rules write, image sources and our markers.
inline bool isSanitizedAttribute(std::string_view name) {
    static const std::unordered_set<std::string_view> attributes = {
        "class", "id",          "name",      "style",   "href",    "face",     "size",   "width",
        "height", "align",      "valign",    "border",  "cellpadding", "cellspacing", "colspan", "rowspan",
        "span",  "start",       "value",     "type",    "dir",     "lang",     "title",  "abbr",
        "summary", "aria-label", "datetime", "role",    "aria-hidden", "scope", "nowrap", "hidden",
        "noshade", "reversed",  "src",       "alt",     "hspace",  "vspace"};
    return attributes.contains(name) || name.starts_with("data-velmo-");
}

// Whether a class or id value names something of the renderer's own ("velmo" in any case).
inline bool namesRenderersOwn(std::string_view name) {
    return name.size() >= 5 && asciiLowercased(name.substr(0, 5)) == "velmo";
}

// Empty when the element's class, id and colour markers keep to the attribute rules: no class or
// id the renderer owns except the wrapper's "velmo-body" first and a quote fold's "velmo-quote",
// and markers of six lower-case hexadecimal digits.
inline std::string brokenOwnNameRule(const HTMLStartTag& start, bool wrapper) {
    for (const HTMLAttribute& attribute : start.attributes) {
        const std::string& name = attribute.name;
        const std::string_view value = attribute.value;
        if (name == "class") {
            std::size_t index = 0;
            for (std::size_t at = 0; at < value.size(); ++index) {
                const std::size_t end = std::min(value.find(' ', at), value.size());
                const std::string_view piece = value.substr(at, end - at);
                at = end + 1;
                const bool own = (wrapper && index == 0 && piece == "velmo-body") ||
                                 (!wrapper && start.name == "details" && piece == "velmo-quote");
                if (namesRenderersOwn(piece) && !own) return "class " + std::string(piece);
            }
        } else if (name == "id" && namesRenderersOwn(value)) {
            return "id " + attribute.value;
        } else if (name == "data-velmo-fg" || name == "data-velmo-bg") {
            const bool hex = value.size() == 6 && value.find_first_not_of("0123456789abcdef") == std::string_view::npos;
            if (!hex) return name + " " + attribute.value;
        }
    }
    return {};
}

// The style attribute values of a body, as a CSS reader of the page meets them.
inline std::vector<std::string> sanitizedStyleAttributes(std::string_view body) {
    std::vector<std::string> styles;
    for (const HTMLToken& token : tokenize(body)) {
        const auto* start = std::get_if<HTMLStartTag>(&token);
        if (start == nullptr) continue;
        for (const HTMLAttribute& attribute : start->attributes) {
            if (attribute.name == "style") styles.push_back(attribute.value);
        }
    }
    return styles;
}

inline bool isSanitizedSource(std::string_view src, RemoteContentPolicy policy) {
    static constexpr std::array<std::string_view, 7> prefixes = {
        "velmo-cid://", "data:image/png;base64,", "data:image/jpeg;base64,", "data:image/jpg;base64,",
        "data:image/gif;base64,", "data:image/webp;base64,", "data:image/bmp;base64,"};
    for (const std::string_view prefix : prefixes) {
        if (src.starts_with(prefix)) return true;
    }
    return policy == RemoteContentPolicy::allowed && src.starts_with("velmo-remote:https://");
}

// What a body holds inside a plain "velmo-body" wrapper, or what went wrong with the wrapper.
inline std::string insideBodyWrapper(std::string_view body) {
    constexpr std::string_view kOpening = "<div class=\"velmo-body\">";
    constexpr std::string_view kClosing = "</div>";
    if (!body.starts_with(kOpening) || !body.ends_with(kClosing)) return "no plain wrapper: " + std::string(body);
    return std::string(body.substr(kOpening.size(), body.size() - kOpening.size() - kClosing.size()));
}

// Empty when the body keeps every rule, else the first rule it breaks: valid UTF-8; one wrapper
// div of class "velmo-body" around everything; every "<" starts a tag that re-tokenises as
// written (no raw text, no comment, no tag hidden in text or in a value); tags well nested;
// only allowed elements and attributes; no "on..." handler; no class or id of the renderer's own
// where the page's names could be clobbered; links only into the page; image
// sources only inline parts, listed data images or, when remote content is allowed, https
// addresses under the remote-image scheme.
inline std::string brokenSanitizedBodyRule(std::string_view body, RemoteContentPolicy policy) {
    if (!isValidUTF8(body)) return "the body is not valid UTF-8";
    if (!body.starts_with("<div ") || !body.ends_with("</div>")) {
        return "the body is not wrapped in the body div";
    }
    const std::vector<HTMLToken> tokens = tokenize(body);
    std::size_t tags = 0;
    std::vector<std::string> open;
    bool closed = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const HTMLToken& token = tokens[i];
        if (std::holds_alternative<HTMLRawText>(token)) return "raw text in the body";
        if (closed) return "something after the wrapper's end";
        if (std::holds_alternative<HTMLText>(token)) {
            if (i == 0) return "text before the wrapper";
            continue;
        }
        ++tags;
        if (const auto* end = std::get_if<HTMLEndTag>(&token)) {
            if (open.empty() || open.back() != end->name) return "end tag </" + end->name + "> out of order";
            open.pop_back();
            closed = open.empty();
            continue;
        }
        const auto& start = std::get<HTMLStartTag>(token);
        if (!isSanitizedElement(start.name)) return "element <" + start.name + ">";
        if (start.selfClosing) return "self-closing <" + start.name + ">";
        if (i == 0) {
            const auto wrapperClass = std::find_if(start.attributes.begin(), start.attributes.end(),
                                                   [](const HTMLAttribute& a) { return a.name == "class"; });
            if (start.name != "div" || wrapperClass == start.attributes.end() ||
                (wrapperClass->value != "velmo-body" && !wrapperClass->value.starts_with("velmo-body "))) {
                return "the body is not wrapped in the body div";
            }
        }
        if (std::string own = brokenOwnNameRule(start, i == 0); !own.empty()) return own;
        for (const HTMLAttribute& attribute : start.attributes) {
            const std::string& name = attribute.name;
            if (!isSanitizedAttribute(name) || name.starts_with("on")) return "attribute " + name;
            if (name == "href" && !attribute.value.starts_with("velmo-link://") && !attribute.value.starts_with("#")) {
                return "href " + attribute.value;
            }
            if (name == "src" && !isSanitizedSource(attribute.value, policy)) return "src " + attribute.value;
        }
        const std::string_view name = start.name;
        if (name != "br" && name != "hr" && name != "img" && name != "col" && name != "wbr") open.push_back(start.name);
    }
    if (!closed) return "the wrapper is not closed";
    std::size_t angles = 0;
    for (const char c : body) angles += c == '<' ? 1 : 0;
    if (angles != tags) return "a '<' that does not start a tag";
    return {};
}

}  // namespace velmo
